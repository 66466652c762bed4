// The service process's side: the control dispatcher, the control handler
// and the status reports.
#include "platform/posix/unique_fd.h"
#include "platform/service/service.h"
#include "platform/service/service_state.h"
#include "platform/text/utf.h"
#include "platform/win32/errors.h"
#include "platform/win32/last_error.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zk::service::detail {

namespace {

// Shared by the dispatcher thread, the service's main thread (through
// RegisterServiceCtrlHandlerExW and SetServiceStatus) and the control loop; every field is read or
// written only while holding mutex.
struct ServiceProcess {
  std::mutex mutex;
  std::u16string name;
  std::string key;
  // Null until RegisterServiceCtrlHandlerExW succeeds; until then Serve answers each control with
  // ERROR_SERVICE_CANNOT_ACCEPT_CTRL.
  LPHANDLER_FUNCTION_EX handler = nullptr;
  void* context = nullptr;
  // -1 means no pipe was passed in the environment, or that the first report has already used and
  // closed it.
  int readyFd = -1;  // reported to once, by the first SetServiceStatus
};

// A function-local static, so it is built on first use and its construction is thread-safe.
ServiceProcess& This() {
  static ServiceProcess process;
  return process;
}

// A token that is no handle of the table: the process runs one service.
SERVICE_STATUS_HANDLE const kStatusHandle = reinterpret_cast<SERVICE_STATUS_HANDLE>(std::uintptr_t{0x5C5C});

// Removes any socket file left by an earlier run, because bind fails on an existing path;
// directory and removal errors are ignored, and bind reports what matters. SOCK_SEQPACKET keeps
// each DWORD code as one message. Returns an empty descriptor on any failure.
posix::UniqueFd Listen(const std::string& key) {
  const auto path = ControlSocket(key);
  std::error_code error;
  std::filesystem::create_directories(path.parent_path(), error);
  std::filesystem::remove(path, error);
  posix::UniqueFd fd(::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0));
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string text = path.string();
  // sun_path must also hold the terminating NUL, so a path whose length equals the array size is
  // refused as well.
  if (!fd || text.size() >= sizeof address.sun_path) return {};
  std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
  if (::bind(fd.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd.Get(), 8) != 0) {
    return {};
  }
  return fd;
}

// The most control connections waiting for their code at once; a further
// one turns the oldest away.
constexpr std::size_t kMaxWaitingControls = 16;

// One control: the code in (already arrived, or the caller gone), the
// handler's answer out.
void Serve(int peer) {
  DWORD control = 0;
  // MSG_DONTWAIT because poll has already said the socket is readable. If the caller closed
  // without sending a whole code, recv returns 0 or a short count and nothing is answered; the
  // descriptor is closed by its owner in ControlLoop.
  if (::recv(peer, &control, sizeof control, MSG_DONTWAIT) != static_cast<ssize_t>(sizeof control)) return;
  LPHANDLER_FUNCTION_EX handler = nullptr;
  void* context = nullptr;
  {
    // Handler and context are copied under the lock and the handler runs without it, since the
    // handler may call SetServiceStatus, which takes the same non-recursive mutex.
    std::lock_guard lock(This().mutex);
    handler = This().handler;
    context = This().context;
  }
  // The handler runs on the control loop's thread with event type 0 and no event data;
  // MSG_NOSIGNAL below turns a caller that has gone into an EPIPE error instead of SIGPIPE.
  const DWORD answer = handler != nullptr ? handler(control, 0, nullptr, context) : ERROR_SERVICE_CANNOT_ACCEPT_CTRL;
  ::send(peer, &answer, sizeof answer, MSG_NOSIGNAL);
}

// Takes controls until `done` is raised. A connection is served once its
// code has arrived, so one that sends nothing holds up no other.
void ControlLoop(int listener, int done) {
  // Accepted connections whose control code has not arrived yet.
  std::vector<posix::UniqueFd> waiting;
  for (;;) {
    // Rebuilt each round because waiting changes: fds[0] is the listener, fds[1] the done event,
    // fds[i + 2] matches waiting[i].
    std::vector<pollfd> fds{{listener, POLLIN, 0}, {done, POLLIN, 0}};
    for (const auto& peer : waiting) fds.push_back({peer.Get(), POLLIN, 0});
    // No timeout; EINTR retries, and any other poll error ends the loop, after which
    // StartServiceCtrlDispatcherW still joins the main thread.
    if (::poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    // Done is checked before any peer, so controls still pending when the service main returns go
    // unanswered; their descriptors close when waiting is destroyed.
    if (fds[1].revents != 0) return;
    std::vector<posix::UniqueFd> still;
    for (std::size_t i = 0; i < waiting.size(); ++i) {
      // Any event counts, including POLLHUP or POLLERR; Serve then fails its recv. A served
      // connection is not moved to still, so it closes when waiting is replaced below.
      if (fds[i + 2].revents != 0) {
        Serve(waiting[i].Get());
      } else {
        still.push_back(std::move(waiting[i]));
      }
    }
    waiting = std::move(still);
    if (fds[0].revents != 0) {
      posix::UniqueFd peer(::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC));
      if (peer) {
        // Erasing the oldest closes it; that caller's wait sees the end, its recv reads nothing
        // and ControlService reports ERROR_SERVICE_REQUEST_TIMEOUT.
        if (waiting.size() >= kMaxWaitingControls) waiting.erase(waiting.begin());
        waiting.push_back(std::move(peer));
      }
    }
  }
}

}  // namespace

}  // namespace zk::service::detail

using namespace zk::service::detail;

// Only table[0] is used. The service main runs on a new thread while the calling thread runs the
// control loop, so this returns only after the service main has returned.
BOOL StartServiceCtrlDispatcherW(const SERVICE_TABLE_ENTRYW* table) {
  const char* variable = std::getenv(kServiceNameVariable);
  const auto name = variable != nullptr ? zk::text::Utf8ToUtf16(variable) : std::nullopt;
  const auto key = name ? FileKey(*name) : std::nullopt;
  // A program started without the service name variable, or with a name FileKey refuses, fails
  // here.
  if (table == nullptr || table[0].lpServiceProc == nullptr || !key) {
    SetLastError(ERROR_FAILED_SERVICE_CONTROLLER_CONNECT);
    return FALSE;
  }
  {
    std::lock_guard lock(This().mutex);
    This().name = *name;
    This().key = *key;
    // The descriptor number is read from the environment and set close-on-exec, so programs the
    // service starts keep no copy of the pipe's write end, which would hold off the starter's wait
    // for the pipe's end.
    if (const char* fd = std::getenv(kReadyFdVariable)) {
      int value = -1;
      std::from_chars(fd, fd + std::strlen(fd), value);
      This().readyFd = value;
      ::fcntl(value, F_SETFD, FD_CLOEXEC);
    }
  }
  // The socket is bound before the main thread starts, so a control sent as soon as the first
  // status appears finds a listener.
  const zk::posix::UniqueFd listener = Listen(*key);
  const zk::posix::UniqueFd done(::eventfd(0, EFD_CLOEXEC));
  if (!listener || !done) {
    SetLastError(ERROR_FAILED_SERVICE_CONTROLLER_CONNECT);
    return FALSE;
  }
  // A local copy gives argv[0] writable storage that lives until the join.
  std::u16string argument = *name;
  // The lambda's references stay valid because main is joined before any captured variable goes
  // out of scope.
  std::thread main([&] {
    WCHAR* argv[] = {argument.data(), nullptr};
    table[0].lpServiceProc(1, argv);
    // Writing 1 to the eventfd makes fds[1] readable and ends ControlLoop.
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(done.Get(), &one, sizeof one);
  });
  ControlLoop(listener.Get(), done.Get());
  main.join();
  std::error_code error;
  // With the socket file gone, later ControlService calls fail to connect and report
  // ERROR_SERVICE_CANNOT_ACCEPT_CTRL.
  std::filesystem::remove(ControlSocket(*key), error);
  return TRUE;
}

SERVICE_STATUS_HANDLE RegisterServiceCtrlHandlerExW(const WCHAR* name, LPHANDLER_FUNCTION_EX handler, void* context) {
  std::lock_guard lock(This().mutex);
  // Key is empty until the dispatcher has run; the name must fold to the dispatcher's key, so
  // "MySvc" and "mysvc" both match. A later successful call replaces the handler and context.
  if (name == nullptr || handler == nullptr || This().key.empty() || FileKey(name) != This().key) {
    SetLastError(ERROR_SERVICE_DOES_NOT_EXIST);
    return nullptr;
  }
  This().handler = handler;
  This().context = context;
  return kStatusHandle;
}

BOOL SetServiceStatus(SERVICE_STATUS_HANDLE handle, SERVICE_STATUS* status) {
  // Only the fixed token from RegisterServiceCtrlHandlerExW is accepted.
  if (handle != kStatusHandle || status == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  std::u16string name;
  std::string key;
  int ready = -1;
  {
    std::lock_guard lock(This().mutex);
    name = This().name;
    key = This().key;
    // std::exchange hands the ready descriptor to the first report only; later calls see -1.
    ready = std::exchange(This().readyFd, -1);
  }
  // The reporting process's pid is stored so CurrentStatus can tell when it has ended.
  const Status reported{status->dwCurrentState, status->dwCheckPoint, status->dwWaitHint, status->dwControlsAccepted,
                        ::getpid()};
  // The report replaces the whole status under the service's lock.
  const bool written = UpdateStatus(key, [&](Status& s) { s = reported; });
  // The byte is written after the status file is updated, so a starter woken by it reads the new
  // report.
  if (ready >= 0) {
    const char byte = 1;
    [[maybe_unused]] const auto sent = ::write(ready, &byte, 1);
    ::close(ready);
  }
  // A STOPPED report finishes a pending deletion; for a service not marked, CompleteDeletion
  // changes nothing.
  if (status->dwCurrentState == SERVICE_STOPPED) CompleteDeletion(name);
  // The result reflects the status file write only.
  return written ? TRUE : FALSE;
}
