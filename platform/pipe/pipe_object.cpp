/*
 * Implements one pipe handle over a Unix sequenced-packet socket. A server instance binds a socket
 * file in the pipe folder, accepts one client, then drops its listening socket; a client end
 * adopts an already connected socket. Reads and writes first try without blocking. A synchronous
 * call then waits with poll, while an overlapped one hands the retry to a per-object I/O thread
 * that publishes the result into the caller's OVERLAPPED. The pending slot holds at most one
 * operation: helperLock_ serialises issuing and cancelling, ioLock_ guards the slot, and lock_
 * guards the socket, the peer and the buffered tail of a message.
 */
#include "platform/pipe/pipe_object.h"

#include "platform/sync/event.h"
#include "platform/win32/errors.h"
#include "platform/win32/last_error.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace zk::pipe::detail {
namespace {

// The single byte a server sends right after accepting a client.
constexpr std::uint8_t kWelcome = 0x5A;

// Maps an errno from a socket call to the Win32 error the pipe API reports: a peer that went away
// becomes ERROR_NO_DATA, and any errno not listed becomes ERROR_INVALID_FUNCTION.
DWORD SocketError(int error) {
  switch (error) {
    case EPIPE:
    case ECONNRESET:
      return ERROR_NO_DATA;
    case ENOTCONN:
      return ERROR_PIPE_NOT_CONNECTED;
    case EMFILE:
    case ENFILE:
      return ERROR_TOO_MANY_OPEN_FILES;
    default:
      return ERROR_INVALID_FUNCTION;
  }
}

// Numbers instances process-wide so each socket file this process makes gets a distinct last part;
// the third Listen in process 4242 uses <key>.4242.2, since fetch_add returns the value before
// adding.
std::atomic<unsigned> instanceCounter{0};

// Zero timeout: reports only whether something is readable (or hung up) this instant, and a poll
// error counts as not readable.
bool ReadableNow(int fd) {
  pollfd p{fd, POLLIN, 0};
  return ::poll(&p, 1, 0) > 0;
}

// Marks the operation pending; the caller's thread only.
void MarkPending(OVERLAPPED* overlapped) {
  std::atomic_ref(overlapped->InternalHigh).store(0, std::memory_order_relaxed);
  std::atomic_ref(overlapped->Internal).store(kIoPending, std::memory_order_release);
  // The event is reset so that waiting on it blocks until Complete sets it.
  if (overlapped->hEvent != nullptr) ResetEvent(overlapped->hEvent);
}

// Publishes the outcome, from whichever thread finished the operation: the
// count first, then the completion code that readers wait for, then the
// event taken when the operation was issued. Once the code is published the
// caller may reuse its OVERLAPPED, so nothing is read from it after that.
void Complete(OVERLAPPED* overlapped, HANDLE event, DWORD error, DWORD bytes) {
  std::atomic_ref(overlapped->InternalHigh).store(bytes, std::memory_order_relaxed);
  std::atomic_ref(overlapped->Internal).store(error, std::memory_order_release);
  if (event != nullptr) SetEvent(event);
}

}  // namespace

}  // namespace zk::pipe::detail

namespace zk::pipe {

// The acquire load of Internal pairs with the release store in Complete, so once the code is no
// longer kIoPending, the relaxed load of InternalHigh sees the count stored before it.
Completion CompletionOf(OVERLAPPED& overlapped) {
  const ULONG_PTR code = std::atomic_ref(overlapped.Internal).load(std::memory_order_acquire);
  if (code == kIoPending) return {true, 0, 0};
  return {false, static_cast<DWORD>(code),
          static_cast<DWORD>(std::atomic_ref(overlapped.InternalHigh).load(std::memory_order_relaxed))};
}

}  // namespace zk::pipe

namespace zk::pipe::detail {

// The cancel eventfd is nonblocking, so draining it in WaitIdleLocked never waits on an empty
// counter.
PipeObject::PipeObject(bool overlapped, bool server)
    : overlapped_(overlapped), server_(server), cancel_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

// Cancel ends any wait the I/O thread is in and waits for the slot to empty; then stopping_ wakes
// the idle thread so it can be joined. The listener and its file go last.
PipeObject::~PipeObject() {
  Cancel();
  {
    std::lock_guard guard(ioLock_);
    stopping_ = true;
  }
  ioChanged_.notify_all();
  if (io_.joinable()) io_.join();
  CloseListener();
}

// Marked pending before the slot is filled, so the I/O thread's Complete can never be overwritten
// by the pending mark.
void PipeObject::Submit(OVERLAPPED* overlapped, int fd, short events, std::function<Outcome()> op) {
  MarkPending(overlapped);
  {
    std::lock_guard guard(ioLock_);
    pending_ = Pending{overlapped, overlapped->hEvent, fd, events, std::move(op)};
  }
  // Started by the first pending operation and joined only in the destructor; Submit runs with
  // helperLock_ held, so two callers cannot both start it.
  if (!io_.joinable()) io_ = std::thread([this] { IoThread(); });
  ioChanged_.notify_all();
}

void PipeObject::IoThread() {
  std::unique_lock guard(ioLock_);
  for (;;) {
    ioChanged_.wait(guard, [this] { return stopping_ || (pending_ && pending_->op); });
    if (stopping_) return;
    // The reference stays valid while unlocked, because only this thread resets pending_ and
    // Submit refills it only after WaitIdleLocked saw it empty.
    Pending& work = *pending_;
    guard.unlock();
    // If the first AwaitReady fails (cancel raised or poll error), the operation ends as
    // ERROR_OPERATION_ABORTED with no bytes.
    Outcome outcome{ERROR_OPERATION_ABORTED, 0};
    while (AwaitReady(work.fd, work.events)) {
      outcome = work.op();
      // kWouldBlock means the readiness was spurious; the loop polls again, with the abort outcome
      // restored in case that wait is what ends it.
      if (outcome.error != kWouldBlock) break;
      outcome = {ERROR_OPERATION_ABORTED, 0};
    }
    Complete(work.overlapped, work.event, outcome.error, outcome.bytes);
    guard.lock();
    pending_.reset();
    ioChanged_.notify_all();
  }
}

// The file goes before the descriptor closes, so new clients stop finding this instance; a remove
// error is ignored.
void PipeObject::CloseListener() {
  if (!listen_) return;
  std::error_code error;
  std::filesystem::remove(socketPath_, error);
  listen_.Reset();
}

// For key 0123456789abcdef, pid 4242 and instance 0, the socket is bound as
// <folder>/0123456789abcdef.4242.0.tmp and then renamed to drop ".tmp".
bool PipeObject::Listen(const PipeLocation& location) {
  const unsigned n = instanceCounter.fetch_add(1);
  const std::filesystem::path folder = PipeFolder();
  socketPath_ = folder / (location.key + "." + std::to_string(::getpid()) + "." + std::to_string(n));
  const std::filesystem::path temporary = socketPath_.string() + ".tmp";
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // sun_path must hold the path plus its NUL, hence >=; the bound name is the .tmp one.
  if (temporary.string().size() >= sizeof address.sun_path) {
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return false;
  }
  std::strcpy(address.sun_path, temporary.c_str());
  // SOCK_SEQPACKET keeps message boundaries, which ReadNow relies on to learn a message's size and
  // hand out its tail.
  posix::UniqueFd fd(::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0));
  if (!fd) {
    SetLastError(SocketError(errno));
    return false;
  }
  ::unlink(temporary.c_str());
  // Bound and listening before the final name appears, so a client never
  // finds a socket file that refuses it while its server is alive.
  // Open to every local user; the server tells callers apart by their
  // credentials, not by who could reach the file.
  if (::bind(fd.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::chmod(temporary.c_str(), 0666) != 0 || ::listen(fd.Get(), 8) != 0 ||
      ::rename(temporary.c_str(), socketPath_.c_str()) != 0) {
    ::unlink(temporary.c_str());
    // A failure in bind, chmod, listen or rename is reported as access denied, with the temporary
    // file removed.
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  listen_ = std::move(fd);
  return true;
}

// Records the client's pid and uid from SO_PEERCRED (left empty if that query fails) and turns the
// instance into a connected one, clearing the cached name and any tail from before.
PipeObject::Outcome PipeObject::AcceptNow() {
  int listenFd;
  {
    std::lock_guard guard(lock_);
    listenFd = listen_.Get();
  }
  posix::UniqueFd connection(::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC));
  if (!connection) return {SocketError(errno), 0};
  ucred credentials{};
  socklen_t size = sizeof credentials;
  std::optional<Peer> peer;
  if (::getsockopt(connection.Get(), SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0) {
    peer = Peer{credentials.pid, credentials.uid};
  }
  // The instance is taken: its file goes, and clients queued on it are
  // turned away when the listening socket closes.
  {
    std::lock_guard guard(lock_);
    CloseListener();
    socket_ = std::move(connection);
    peer_ = peer;
    peerName_.reset();
    rest_.clear();
    restOffset_ = 0;
  }
  // A client gone already is found by the first read or write.
  [[maybe_unused]] const ssize_t sent = ::send(socket_.Get(), &kWelcome, 1, MSG_NOSIGNAL);
  return {};
}

// Server instances only, and once: a connected instance answers ERROR_PIPE_CONNECTED, and one
// whose listener is gone answers ERROR_NO_DATA.
BOOL PipeObject::Connect(OVERLAPPED* overlapped) {
  if (!server_) {
    SetLastError(ERROR_INVALID_FUNCTION);
    return FALSE;
  }
  {
    std::lock_guard guard(lock_);
    if (socket_) {
      SetLastError(ERROR_PIPE_CONNECTED);
      return FALSE;
    }
    if (!listen_) {
      SetLastError(ERROR_NO_DATA);  // disconnected instances are not reused
      return FALSE;
    }
  }
  // Synchronous connect: blocks until a client is queued or the cancel eventfd is raised, then
  // accepts.
  if (overlapped == nullptr || !overlapped_) {
    if (!AwaitReady(listen_.Get(), POLLIN)) {
      SetLastError(ERROR_OPERATION_ABORTED);
      return FALSE;
    }
    const Outcome outcome = AcceptNow();
    if (outcome.error != 0) SetLastError(outcome.error);
    return outcome.error == 0;
  }
  // A client already waiting is accepted at once and reported as FALSE with ERROR_PIPE_CONNECTED;
  // the OVERLAPPED is neither marked nor completed.
  if (ReadableNow(listen_.Get())) {
    const Outcome outcome = AcceptNow();
    SetLastError(outcome.error != 0 ? outcome.error : ERROR_PIPE_CONNECTED);
    return FALSE;
  }
  // Otherwise the accept goes to the I/O thread, which retries it when the listener turns
  // readable.
  std::lock_guard helperGuard(helperLock_);
  WaitIdleLocked();
  Submit(overlapped, listen_.Get(), POLLIN, [this] { return AcceptNow(); });
  SetLastError(ERROR_IO_PENDING);
  return FALSE;
}

// Cancels first, so the I/O thread is not inside an operation on the socket being closed; the
// listener goes too, so the instance cannot accept again.
BOOL PipeObject::Disconnect() {
  Cancel();
  std::lock_guard guard(lock_);
  if (socket_) ::shutdown(socket_.Get(), SHUT_RDWR);
  socket_.Reset();
  CloseListener();
  rest_.clear();
  restOffset_ = 0;
  return TRUE;
}

// Credentials are recorded only when SO_PEERCRED answers; otherwise peer_ keeps its earlier value.
void PipeObject::Adopt(posix::UniqueFd socket) {
  ucred credentials{};
  socklen_t size = sizeof credentials;
  if (::getsockopt(socket.Get(), SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0) {
    peer_ = Peer{credentials.pid, credentials.uid};
  }
  socket_ = std::move(socket);
}

// Polls with no timeout. A raised cancel wins even when the descriptor is ready too, and EINTR
// polls again. Any revents on the descriptor, POLLHUP included, counts as ready, so the operation
// itself reports the broken pipe.
bool PipeObject::AwaitReady(int fd, short events) {
  pollfd fds[2] = {{fd, events, 0}, {cancel_.Get(), POLLIN, 0}};
  for (;;) {
    const int n = ::poll(fds, 2, -1);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (fds[1].revents != 0) return false;
    if (fds[0].revents != 0) return true;
  }
}

// A tail left by an earlier long message is served first. Otherwise the next message's size is
// peeked: a message that fits goes straight into the buffer, and a longer one is taken whole into
// rest_ and handed out in pieces with ERROR_MORE_DATA.
PipeObject::Outcome PipeObject::ReadNow(void* buffer, DWORD length, bool mayWait) {
  std::lock_guard guard(lock_);
  if (restOffset_ < rest_.size()) {
    const std::size_t left = rest_.size() - restOffset_;
    const std::size_t n = std::min<std::size_t>(left, length);
    std::memcpy(buffer, rest_.data() + restOffset_, n);
    restOffset_ += n;
    // Reading a 10-byte tail with length 4 gives 4 and 4 with ERROR_MORE_DATA, then 2 with
    // success.
    if (restOffset_ == rest_.size()) {
      rest_.clear();
      restOffset_ = 0;
      return {0, static_cast<DWORD>(n)};
    }
    return {ERROR_MORE_DATA, static_cast<DWORD>(n)};
  }
  if (!socket_) return {ERROR_PIPE_NOT_CONNECTED, 0};
  // The whole length of the next message, without taking it.
  const ssize_t size = ::recv(socket_.Get(), nullptr, 0, MSG_PEEK | MSG_TRUNC | MSG_DONTWAIT);
  // Only the overlapped path passes mayWait, so an empty queue becomes kWouldBlock and the I/O
  // thread polls again.
  if (size < 0 && errno == EAGAIN && mayWait) return {kWouldBlock, 0};
  if (size < 0 && errno != EAGAIN) return {ERROR_BROKEN_PIPE, 0};
  if (size <= 0) return {ERROR_BROKEN_PIPE, 0};  // 0: the peer closed; never a message (none are empty)
  // Length 100 and a 60-byte message read 60 bytes with success.
  if (static_cast<std::size_t>(size) <= length) {
    const ssize_t n = ::recv(socket_.Get(), buffer, length, MSG_DONTWAIT);
    if (n <= 0) return {ERROR_BROKEN_PIPE, 0};
    return {0, static_cast<DWORD>(n)};
  }
  // Length 4 and a 10-byte message take all 10 bytes into rest_, copy 4, and leave restOffset_ at
  // 4.
  rest_.resize(static_cast<std::size_t>(size));
  const ssize_t n = ::recv(socket_.Get(), rest_.data(), rest_.size(), MSG_DONTWAIT);
  if (n <= 0) {
    rest_.clear();
    return {ERROR_BROKEN_PIPE, 0};
  }
  rest_.resize(static_cast<std::size_t>(n));
  std::memcpy(buffer, rest_.data(), length);
  restOffset_ = length;
  return {ERROR_MORE_DATA, length};
}

// Tried once on the caller's thread after any earlier operation has ended. A final outcome is
// published to the OVERLAPPED at once and returned; only kWouldBlock hands op to the I/O thread.
BOOL PipeObject::Run(OVERLAPPED* overlapped, short events, std::function<Outcome()> op) {
  if (overlapped == nullptr || !overlapped_) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::lock_guard helperGuard(helperLock_);
  WaitIdleLocked();
  const Outcome now = op();
  if (now.error != kWouldBlock) {
    Complete(overlapped, overlapped->hEvent, now.error, now.bytes);
    if (now.error != 0) SetLastError(now.error);
    return now.error == 0;
  }
  int fd;
  {
    std::lock_guard guard(lock_);
    fd = socket_.Get();
  }
  Submit(overlapped, fd, events, std::move(op));
  SetLastError(ERROR_IO_PENDING);
  return FALSE;
}

BOOL PipeObject::Read(void* buffer, DWORD length, DWORD* read, OVERLAPPED* overlapped) {
  if (read != nullptr) *read = 0;
  if (buffer == nullptr && length != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (overlapped != nullptr && overlapped_) {
    const BOOL ok = Run(overlapped, POLLIN, [this, buffer, length] { return ReadNow(buffer, length, true); });
    // The count is read back only when the operation finished inline; while it is pending, *read
    // stays 0.
    if (read != nullptr && (ok || GetLastError() != ERROR_IO_PENDING)) *read = CompletionOf(*overlapped).bytes;
    return ok;
  }
  {
    std::lock_guard guard(lock_);
    const bool buffered = restOffset_ < rest_.size();
    if (!buffered && !socket_) {
      SetLastError(ERROR_PIPE_NOT_CONNECTED);
      return FALSE;
    }
  }
  // Waits only when the socket is not readable and no buffered tail remains, so a tail is served
  // without polling.
  if (!ReadableNow(socket_.Get())) {
    bool buffered;
    {
      std::lock_guard guard(lock_);
      buffered = restOffset_ < rest_.size();
    }
    if (!buffered && !AwaitReady(socket_.Get(), POLLIN)) {
      SetLastError(ERROR_OPERATION_ABORTED);
      return FALSE;
    }
  }
  // Without mayWait, an empty queue after a wake-up reads as a broken pipe.
  const Outcome outcome = ReadNow(buffer, length);
  if (read != nullptr) *read = outcome.bytes;
  if (outcome.error != 0) SetLastError(outcome.error);
  return outcome.error == 0;
}

// Sends the buffer as one message without blocking. A zero length succeeds without sending, EINTR
// retries, and a full peer queue gives kWouldBlock. MSG_NOSIGNAL turns a closed peer into EPIPE,
// which is reported as ERROR_NO_DATA.
PipeObject::Outcome PipeObject::SendNow(const void* buffer, DWORD length) {
  std::lock_guard guard(lock_);
  if (!socket_) return {ERROR_PIPE_NOT_CONNECTED, 0};
  if (length == 0) return {};
  ssize_t n;
  do {
    n = ::send(socket_.Get(), buffer, length, MSG_NOSIGNAL | MSG_DONTWAIT);
  } while (n < 0 && errno == EINTR);
  if (n < 0) return {errno == EAGAIN || errno == EWOULDBLOCK ? kWouldBlock : SocketError(errno), 0};
  return {0, static_cast<DWORD>(n)};
}

BOOL PipeObject::Write(const void* buffer, DWORD length, DWORD* written, OVERLAPPED* overlapped) {
  if (written != nullptr) *written = 0;
  if (buffer == nullptr && length != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (overlapped != nullptr && overlapped_) {
    // Pending while the peer's queue is full; CancelIo ends the wait.
    const BOOL ok = Run(overlapped, POLLOUT, [this, buffer, length] { return SendNow(buffer, length); });
    // Unlike Read, *written is filled only when the write finished successfully inline.
    if (written != nullptr && ok) *written = CompletionOf(*overlapped).bytes;
    return ok;
  }
  Outcome outcome = SendNow(buffer, length);
  // Waits for room with POLLOUT and retries until the message fits, a cancel is raised, or the
  // socket is gone (fd below zero).
  while (outcome.error == kWouldBlock) {
    int fd;
    {
      std::lock_guard guard(lock_);
      fd = socket_.Get();
    }
    if (fd < 0 || !AwaitReady(fd, POLLOUT)) {
      outcome = {ERROR_OPERATION_ABORTED, 0};
      break;
    }
    outcome = SendNow(buffer, length);
  }
  if (written != nullptr) *written = outcome.bytes;
  if (outcome.error != 0) SetLastError(outcome.error);
  return outcome.error == 0;
}

// Blocks until the I/O thread has cleared the slot, so a new operation never overlaps one still
// finishing.
void PipeObject::WaitIdleLocked() {
  {
    std::unique_lock guard(ioLock_);
    ioChanged_.wait(guard, [this] { return !pending_; });
  }
  // A cancel raised for an operation that finished meanwhile must not end
  // the next one.
  if (cancelRaised_) {
    // An eventfd read resets its counter to zero however many raises it holds, so one read drains
    // it.
    std::uint64_t value = 0;
    [[maybe_unused]] const ssize_t n = ::read(cancel_.Get(), &value, sizeof value);
    cancelRaised_ = false;
  }
}

// Raises the eventfd only when an operation is pending, then waits for the slot to empty, so the
// operation's outcome is published before this returns.
BOOL PipeObject::Cancel() {
  std::lock_guard helperGuard(helperLock_);
  bool busy;
  {
    std::lock_guard guard(ioLock_);
    busy = pending_.has_value();
  }
  if (busy) {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(cancel_.Get(), &one, sizeof one);
    cancelRaised_ = true;
  }
  WaitIdleLocked();
  return TRUE;
}

std::optional<Peer> PipeObject::PeerInfo() const {
  std::lock_guard guard(lock_);
  return peer_;
}

// Looked up under lock_ on first use and cached until AcceptNow clears it for the next connection.
std::optional<std::u16string> PipeObject::PeerUserName() {
  std::lock_guard guard(lock_);
  if (!peer_) return std::nullopt;
  if (!peerName_) peerName_ = UserNameOf(peer_->userId);
  return peerName_;
}

}  // namespace zk::pipe::detail
