#include "platform/pipe/pipe_object.h"

#include "platform/sync/event.h"
#include "platform/win32/errors.h"
#include "platform/win32/last_error.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace zk::pipe::detail {
namespace {

constexpr std::uint8_t kWelcome = 0x5A;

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

std::atomic<unsigned> instanceCounter{0};

bool ReadableNow(int fd) {
  pollfd p{fd, POLLIN, 0};
  return ::poll(&p, 1, 0) > 0;
}

}  // namespace

PipeObject::PipeObject(bool overlapped, bool server)
    : overlapped_(overlapped), server_(server), cancel_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

PipeObject::~PipeObject() {
  Cancel();
  CloseListener();
}

void PipeObject::CloseListener() {
  if (!listen_) return;
  std::error_code error;
  std::filesystem::remove(socketPath_, error);
  listen_.Reset();
}

bool PipeObject::Listen(const PipeLocation& location) {
  const unsigned n = instanceCounter.fetch_add(1);
  const std::filesystem::path folder = PipeFolder();
  socketPath_ = folder / (location.key + "." + std::to_string(::getpid()) + "." + std::to_string(n));
  const std::filesystem::path temporary = socketPath_.string() + ".tmp";
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (temporary.string().size() >= sizeof address.sun_path) {
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return false;
  }
  std::strcpy(address.sun_path, temporary.c_str());
  posix::UniqueFd fd(::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0));
  if (!fd) {
    SetLastError(SocketError(errno));
    return false;
  }
  ::unlink(temporary.c_str());
  // Bound and listening before the final name appears, so a client never
  // finds a socket file that refuses it while its server is alive.
  if (::bind(fd.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd.Get(), 8) != 0 ||
      ::rename(temporary.c_str(), socketPath_.c_str()) != 0) {
    ::unlink(temporary.c_str());
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  listen_ = std::move(fd);
  return true;
}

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
    rest_.clear();
    restOffset_ = 0;
  }
  // A client gone already is found by the first read or write.
  [[maybe_unused]] const ssize_t sent = ::send(socket_.Get(), &kWelcome, 1, MSG_NOSIGNAL);
  return {};
}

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
  if (overlapped == nullptr || !overlapped_) {
    if (!AwaitReadable(listen_.Get())) {
      SetLastError(ERROR_OPERATION_ABORTED);
      return FALSE;
    }
    const Outcome outcome = AcceptNow();
    if (outcome.error != 0) SetLastError(outcome.error);
    return outcome.error == 0;
  }
  if (ReadableNow(listen_.Get())) {
    const Outcome outcome = AcceptNow();
    SetLastError(outcome.error != 0 ? outcome.error : ERROR_PIPE_CONNECTED);
    return FALSE;
  }
  JoinHelper();
  overlapped->Internal = kIoPending;
  overlapped->InternalHigh = 0;
  if (overlapped->hEvent != nullptr) ResetEvent(overlapped->hEvent);
  helper_ = std::thread([this, overlapped] {
    Outcome outcome{ERROR_OPERATION_ABORTED, 0};
    if (AwaitReadable(listen_.Get())) outcome = AcceptNow();
    overlapped->InternalHigh = outcome.bytes;
    overlapped->Internal = outcome.error;
    if (overlapped->hEvent != nullptr) SetEvent(overlapped->hEvent);
  });
  SetLastError(ERROR_IO_PENDING);
  return FALSE;
}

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

void PipeObject::Adopt(posix::UniqueFd socket) {
  ucred credentials{};
  socklen_t size = sizeof credentials;
  if (::getsockopt(socket.Get(), SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0) {
    peer_ = Peer{credentials.pid, credentials.uid};
  }
  socket_ = std::move(socket);
}

bool PipeObject::AwaitReadable(int fd) {
  pollfd fds[2] = {{fd, POLLIN, 0}, {cancel_.Get(), POLLIN, 0}};
  for (;;) {
    const int n = ::poll(fds, 2, -1);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (fds[1].revents != 0) return false;
    if (fds[0].revents != 0) return true;
  }
}

PipeObject::Outcome PipeObject::ReadNow(void* buffer, DWORD length) {
  std::lock_guard guard(lock_);
  if (restOffset_ < rest_.size()) {
    const std::size_t left = rest_.size() - restOffset_;
    const std::size_t n = std::min<std::size_t>(left, length);
    std::memcpy(buffer, rest_.data() + restOffset_, n);
    restOffset_ += n;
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
  if (size < 0 && errno != EAGAIN) return {ERROR_BROKEN_PIPE, 0};
  if (size <= 0) return {ERROR_BROKEN_PIPE, 0};  // 0: the peer closed; never a message (none are empty)
  if (static_cast<std::size_t>(size) <= length) {
    const ssize_t n = ::recv(socket_.Get(), buffer, length, MSG_DONTWAIT);
    if (n <= 0) return {ERROR_BROKEN_PIPE, 0};
    return {0, static_cast<DWORD>(n)};
  }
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

BOOL PipeObject::Run(OVERLAPPED* overlapped, const std::function<bool()>& ready, std::function<Outcome()> op) {
  if (overlapped == nullptr || !overlapped_) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  JoinHelper();
  if (ready()) {
    const Outcome outcome = op();
    overlapped->Internal = outcome.error;
    overlapped->InternalHigh = outcome.bytes;
    if (overlapped->hEvent != nullptr) SetEvent(overlapped->hEvent);
    if (outcome.error != 0) SetLastError(outcome.error);
    return outcome.error == 0;
  }
  overlapped->Internal = kIoPending;
  overlapped->InternalHigh = 0;
  if (overlapped->hEvent != nullptr) ResetEvent(overlapped->hEvent);
  helper_ = std::thread([this, overlapped, op = std::move(op)] {
    int fd;
    {
      std::lock_guard guard(lock_);
      fd = socket_.Get();
    }
    Outcome outcome{ERROR_OPERATION_ABORTED, 0};
    if (fd >= 0 && AwaitReadable(fd)) outcome = op();
    overlapped->InternalHigh = outcome.bytes;
    overlapped->Internal = outcome.error;
    if (overlapped->hEvent != nullptr) SetEvent(overlapped->hEvent);
  });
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
    const BOOL ok = Run(
        overlapped,
        [this] {
          std::lock_guard guard(lock_);
          return restOffset_ < rest_.size() || !socket_ || ReadableNow(socket_.Get());
        },
        [this, buffer, length] { return ReadNow(buffer, length); });
    if (read != nullptr && overlapped->Internal != kIoPending) *read = static_cast<DWORD>(overlapped->InternalHigh);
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
  if (!ReadableNow(socket_.Get())) {
    bool buffered;
    {
      std::lock_guard guard(lock_);
      buffered = restOffset_ < rest_.size();
    }
    if (!buffered && !AwaitReadable(socket_.Get())) {
      SetLastError(ERROR_OPERATION_ABORTED);
      return FALSE;
    }
  }
  const Outcome outcome = ReadNow(buffer, length);
  if (read != nullptr) *read = outcome.bytes;
  if (outcome.error != 0) SetLastError(outcome.error);
  return outcome.error == 0;
}

BOOL PipeObject::Write(const void* buffer, DWORD length, DWORD* written, OVERLAPPED* overlapped) {
  if (written != nullptr) *written = 0;
  Outcome outcome;
  {
    std::lock_guard guard(lock_);
    if (buffer == nullptr && length != 0) {
      outcome.error = ERROR_INVALID_PARAMETER;
    } else if (!socket_) {
      outcome.error = ERROR_PIPE_NOT_CONNECTED;
    } else if (length != 0) {
      ssize_t n;
      do {
        n = ::send(socket_.Get(), buffer, length, MSG_NOSIGNAL);
      } while (n < 0 && errno == EINTR);
      if (n < 0) {
        outcome.error = SocketError(errno);
      } else {
        outcome.bytes = static_cast<DWORD>(n);
      }
    }
  }
  if (overlapped != nullptr && overlapped_) {
    overlapped->Internal = outcome.error;
    overlapped->InternalHigh = outcome.bytes;
    if (overlapped->hEvent != nullptr) SetEvent(overlapped->hEvent);
  }
  if (written != nullptr) *written = outcome.bytes;
  if (outcome.error != 0) SetLastError(outcome.error);
  return outcome.error == 0;
}

void PipeObject::JoinHelper() {
  if (helper_.joinable()) helper_.join();
  std::uint64_t value = 0;
  [[maybe_unused]] const ssize_t n = ::read(cancel_.Get(), &value, sizeof value);
}

BOOL PipeObject::Cancel() {
  if (helper_.joinable()) {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(cancel_.Get(), &one, sizeof one);
  }
  JoinHelper();
  return TRUE;
}

std::optional<Peer> PipeObject::PeerInfo() const {
  std::lock_guard guard(lock_);
  return peer_;
}

}  // namespace zk::pipe::detail
