// The Win32-shaped calls over PipeObject.
#include "platform/clock/clock.h"
#include "platform/pipe/named_pipe.h"
#include "platform/pipe/pipe_object.h"
#include "platform/posix/accounts.h"
#include "platform/posix/shared_files.h"
#include "platform/sync/event.h"
#include "platform/sync/wait.h"
#include "platform/text/utf.h"
#include "platform/win32/errors.h"
#include "platform/win32/last_error.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

using zk::pipe::detail::PipeObject;
namespace detail = zk::pipe::detail;

namespace {

// The wait WaitNamedPipeW uses for NMPWAIT_USE_DEFAULT_WAIT.
constexpr DWORD kDefaultWaitMs = 50;

// Null when the handle does not name a pipe object; the calls below then answer FALSE without
// setting an error of their own.
std::shared_ptr<PipeObject> PipeOf(HANDLE handle) { return zk::sync::ObjectAs<PipeObject>(handle); }

// A null name becomes empty, which ParsePipePath then refuses as too short.
std::u16string TextOf(const WCHAR* text) { return text == nullptr ? std::u16string() : std::u16string(text); }

// Connects to one instance socket and waits for the server's welcome.
// Returns the connected socket, or an empty one when the instance is gone
// or was taken by another client.
zk::posix::UniqueFd TryInstance(const std::filesystem::path& path, std::uint64_t deadline) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The path and its terminating NUL must fit in sun_path; a longer path is treated like an
  // instance that is gone.
  if (path.string().size() >= sizeof address.sun_path) return {};
  std::strcpy(address.sun_path, path.c_str());
  // Connects without blocking: an instance whose server accepts nobody (a
  // stopped process) fills its queue, and a blocking connect would then
  // wait for it without any bound.
  zk::posix::UniqueFd fd(::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!fd) return {};
  // A full accept queue makes the non-blocking connect fail at once. That failure, like any other,
  // skips this instance.
  if (::connect(fd.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    // Refused: a file left by a server that ended without removing it.
    if (errno == ECONNREFUSED) ::unlink(path.c_str());
    return {};
  }
  ::fcntl(fd.Get(), F_SETFL, ::fcntl(fd.Get(), F_GETFL) & ~O_NONBLOCK);
  pollfd p{fd.Get(), POLLIN, 0};
  // A timeout (0) or a failure (negative) both mean the server did not accept this client in time,
  // so the caller moves on to the next instance.
  if (zk::CurrentClock().Poll({&p, 1}, deadline) <= 0) return {};
  std::uint8_t welcome = 0;
  // The server sends one byte when it accepts. A closed socket or an error here means this client
  // was turned away from the instance.
  if (::recv(fd.Get(), &welcome, 1, 0) != 1) return {};
  return fd;
}

}  // namespace

HANDLE CreateNamedPipeW(const WCHAR* name, DWORD openMode, DWORD pipeMode, DWORD, DWORD, DWORD, DWORD,
                        SECURITY_ATTRIBUTES*) {
  // Only message type with both directions of access is served; anything else fails before the
  // name is looked at.
  if (name == nullptr || (pipeMode & PIPE_TYPE_MESSAGE) == 0 || (openMode & PIPE_ACCESS_DUPLEX) != PIPE_ACCESS_DUPLEX) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  auto location = detail::ParsePipePath(name);
  if (!location) {
    SetLastError(ERROR_INVALID_NAME);
    return INVALID_HANDLE_VALUE;
  }
  // This call passes true here; OpenClient passes false when it builds the client end.
  auto pipe = std::make_shared<PipeObject>((openMode & FILE_FLAG_OVERLAPPED) != 0, true);
  // The pipes' folder is every user's: never through a link left there.
  zk::posix::UniqueFd lock = zk::posix::OpenSharedFile(detail::LockPath(*location));
  // Every live server instance holds a shared lock on the pipe's lock file; PipeIsServed detects a
  // server by failing to take that lock exclusively.
  if (!lock || ::flock(lock.Get(), LOCK_SH) != 0) {
    SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  // The object keeps the locked descriptor, so the pipe counts as served while the object lives.
  pipe->SetPresenceLock(std::move(lock));
  if (!pipe->Listen(*location)) return INVALID_HANDLE_VALUE;
  HANDLE handle = zk::sync::OpenHandle(pipe);
  // OpenHandle answers null on failure, but callers of this call test for INVALID_HANDLE_VALUE.
  return handle == nullptr ? INVALID_HANDLE_VALUE : handle;
}

BOOL ConnectNamedPipe(HANDLE pipe, OVERLAPPED* overlapped) {
  auto object = PipeOf(pipe);
  return object ? object->Connect(overlapped) : FALSE;
}

BOOL DisconnectNamedPipe(HANDLE pipe) {
  auto object = PipeOf(pipe);
  return object ? object->Disconnect() : FALSE;
}

BOOL WaitNamedPipeW(const WCHAR* name, DWORD timeout) {
  auto location = detail::ParsePipePath(TextOf(name));
  if (!location) return FALSE;
  const std::filesystem::path folder = detail::PipeFolder();
  // The watch is set up before the first look at the folder, so an instance created between the
  // look and the poll still wakes the wait.
  zk::posix::UniqueFd watch(::inotify_init1(IN_CLOEXEC | IN_NONBLOCK));
  if (!watch || ::inotify_add_watch(watch.Get(), folder.c_str(), IN_CREATE | IN_MOVED_TO) < 0) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  // The deadline is fixed once, so wakeups caused by other pipes' files do not extend the wait.
  // For example, a timeout of 0 waits at most 50 ms from now.
  const std::uint64_t deadline =
      zk::CurrentClock().TickMs() + (timeout == NMPWAIT_USE_DEFAULT_WAIT ? kDefaultWaitMs : timeout);
  for (;;) {
    // Any instance file of this pipe counts as listening; no connect is tried.
    if (!detail::InstancePaths(*location).empty()) return TRUE;
    // This is checked on each pass, so a server that ends during the wait turns the outcome into
    // ERROR_FILE_NOT_FOUND at the next wakeup.
    if (!detail::PipeIsServed(*location)) {
      SetLastError(ERROR_FILE_NOT_FOUND);
      return FALSE;
    }
    pollfd p{watch.Get(), POLLIN, 0};
    // INFINITE waits with no deadline, so only a folder event ends the poll.
    const int n = zk::CurrentClock().Poll({&p, 1}, timeout == INFINITE ? std::nullopt : std::optional(deadline));
    if (n == 0) {
      SetLastError(ERROR_SEM_TIMEOUT);
      return FALSE;
    }
    char events[4096];
    // Drains every queued event so the next poll waits for new ones; which file arrived does not
    // matter, since the loop looks at the folder again.
    while (::read(watch.Get(), events, sizeof events) > 0) {
    }
  }
}

// Accepts the message read mode and changes nothing; a null mode is accepted too.
BOOL SetNamedPipeHandleState(HANDLE pipe, DWORD* mode, DWORD* maxCollection, DWORD* collectTimeout) {
  if (!PipeOf(pipe)) return FALSE;
  if (maxCollection != nullptr || collectTimeout != nullptr ||
      (mode != nullptr && (*mode & PIPE_READMODE_MESSAGE) == 0)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return TRUE;
}

// A null processId gives ERROR_INVALID_PARAMETER only for a connected pipe; otherwise the error
// PeerOf set stands.
BOOL GetNamedPipeClientProcessId(HANDLE pipe, ULONG* processId) {
  auto peer = zk::pipe::PeerOf(pipe);
  if (!peer || processId == nullptr) {
    if (peer) SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *processId = static_cast<ULONG>(peer->processId);
  return TRUE;
}

BOOL GetNamedPipeHandleStateW(HANDLE pipe, DWORD* state, DWORD* currentInstances, DWORD* maxCollection,
                              DWORD* collectTimeout, WCHAR* userName, DWORD userNameSize) {
  // The peer name is fetched before the pointers are checked, so an unconnected pipe answers
  // ERROR_PIPE_NOT_CONNECTED even when the arguments are bad.
  auto name = zk::pipe::PeerUserNameOf(pipe);
  if (!name) return FALSE;
  if (state != nullptr || currentInstances != nullptr || maxCollection != nullptr || collectTimeout != nullptr ||
      userName == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // userNameSize counts characters including the terminator, so a five-letter name needs a size of
  // at least 6.
  if (name->size() + 1 > userNameSize) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  name->copy(userName, name->size());
  userName[name->size()] = u'\0';
  return TRUE;
}

namespace zk::pipe {

namespace {

// Tries the pipe's instances in sorted order until one accepts this client. Each try is bounded by
// kAcceptBoundMs, or by the caller's deadline when that comes sooner.
HANDLE OpenClient(const WCHAR* path, DWORD flags, std::optional<std::uint64_t> deadline) {
  auto location = detail::ParsePipePath(path);
  if (!location) return INVALID_HANDLE_VALUE;
  for (const auto& instance : detail::InstancePaths(*location)) {
    // The bound restarts for each instance, so with no caller deadline three stalled instances can
    // hold the caller for about 30 s.
    const std::uint64_t bound = CurrentClock().TickMs() + kAcceptBoundMs;
    posix::UniqueFd socket = TryInstance(instance, deadline ? std::min(*deadline, bound) : bound);
    if (!socket) continue;
    auto pipe = std::make_shared<PipeObject>((flags & FILE_FLAG_OVERLAPPED) != 0, false);
    pipe->Adopt(std::move(socket));
    HANDLE handle = sync::OpenHandle(pipe);
    return handle == nullptr ? INVALID_HANDLE_VALUE : handle;
  }
  // When no instance accepted, a server still holding the lock means every instance is busy;
  // otherwise nobody serves the pipe.
  SetLastError(detail::PipeIsServed(*location) ? ERROR_PIPE_BUSY : ERROR_FILE_NOT_FOUND);
  return INVALID_HANDLE_VALUE;
}

}  // namespace

// Only opening an existing pipe with read or write access is served; the share mode, security and
// template are ignored.
HANDLE CreateFileW(const WCHAR* path, DWORD access, DWORD, SECURITY_ATTRIBUTES*, DWORD disposition, DWORD flags,
                   HANDLE) {
  if (path == nullptr || disposition != OPEN_EXISTING || (access & (GENERIC_READ | GENERIC_WRITE)) == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  // With no caller deadline, only the per-instance accept bound limits the wait.
  return OpenClient(path, flags, std::nullopt);
}

HANDLE OpenClientBefore(const WCHAR* path, DWORD flags, std::uint64_t deadline) {
  if (path == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  return OpenClient(path, flags, deadline);
}

BOOL ReadFile(HANDLE file, void* buffer, DWORD length, DWORD* read, OVERLAPPED* overlapped) {
  auto object = PipeOf(file);
  return object ? object->Read(buffer, length, read, overlapped) : FALSE;
}

BOOL WriteFile(HANDLE file, const void* buffer, DWORD length, DWORD* written, OVERLAPPED* overlapped) {
  auto object = PipeOf(file);
  return object ? object->Write(buffer, length, written, overlapped) : FALSE;
}

BOOL GetOverlappedResult(HANDLE file, OVERLAPPED* overlapped, DWORD* transferred, BOOL wait) {
  if (!PipeOf(file)) return FALSE;
  if (overlapped == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // A helper thread may finish the I/O at any moment, so the outcome is taken as one published
  // value.
  zk::pipe::Completion settled = zk::pipe::CompletionOf(*overlapped);
  if (settled.pending) {
    // When the caller will not wait, or there is no event to wait on, a pending operation answers
    // ERROR_IO_INCOMPLETE.
    if (!wait || overlapped->hEvent == nullptr) {
      SetLastError(ERROR_IO_INCOMPLETE);
      return FALSE;
    }
    // The helper thread sets the event once the outcome is published, so the second read sees it
    // settled.
    WaitForSingleObject(overlapped->hEvent, INFINITE);
    settled = zk::pipe::CompletionOf(*overlapped);
  }
  // The byte count is reported even on failure, such as the filled length of a read that ends with
  // ERROR_MORE_DATA.
  if (transferred != nullptr) *transferred = settled.bytes;
  if (settled.error != 0) {
    SetLastError(settled.error);
    return FALSE;
  }
  return TRUE;
}

BOOL CancelIo(HANDLE file) {
  auto object = PipeOf(file);
  return object ? object->Cancel() : FALSE;
}

// Only checks that the handle names a pipe object.
BOOL FlushFileBuffers(HANDLE file) { return PipeOf(file) ? TRUE : FALSE; }

std::optional<Peer> PeerOf(HANDLE pipe) {
  auto object = PipeOf(pipe);
  if (!object) return std::nullopt;
  auto peer = object->PeerInfo();
  // Any empty answer from the object is reported as ERROR_PIPE_NOT_CONNECTED.
  if (!peer) SetLastError(ERROR_PIPE_NOT_CONNECTED);
  return peer;
}

std::optional<std::u16string> PeerUserNameOf(HANDLE pipe) {
  auto object = PipeOf(pipe);
  if (!object) return std::nullopt;
  auto name = object->PeerUserName();
  // Any empty answer from the object is reported as ERROR_PIPE_NOT_CONNECTED.
  if (!name) SetLastError(ERROR_PIPE_NOT_CONNECTED);
  return name;
}

std::optional<std::u16string> UserNameOf(uid_t userId) {
  // A user id without an account name still gets a name: uid 1234 becomes "uid1234".
  return text::Widen(posix::AccountName(userId).value_or("uid" + std::to_string(userId)));
}

}  // namespace zk::pipe
