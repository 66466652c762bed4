// The service control manager's calls over the registry's service database.
#include "platform/clock/clock.h"
#include "platform/posix/unique_fd.h"
#include "platform/process/command_line.h"
#include "platform/process/spawn.h"
#include "platform/registry/reg_key.h"
#include "platform/registry/typed_value.h"
#include "platform/service/service.h"
#include "platform/service/service_state.h"
#include "platform/text/utf.h"
#include "platform/win32/errors.h"
#include "platform/win32/last_error.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <vector>

namespace zk::service::detail {

namespace {

// How long StartServiceW waits for the program's first report, and
// ControlService for the handler's answer.
constexpr std::uint64_t kFirstReportLimitMs = 30000;
// When either limit passes, StartServiceW still returns TRUE, while ControlService fails with
// ERROR_SERVICE_REQUEST_TIMEOUT.
constexpr std::uint64_t kControlAnswerLimitMs = 30000;

namespace value {
// Value names under the service's registry key; kDeleteFlag must match kDeleteFlagValue in
// service_state.cpp, which MarkedForDelete reads.
constexpr std::u16string_view kType = u"Type";
constexpr std::u16string_view kStart = u"Start";
constexpr std::u16string_view kErrorControl = u"ErrorControl";
constexpr std::u16string_view kImagePath = u"ImagePath";
constexpr std::u16string_view kDisplayName = u"DisplayName";
constexpr std::u16string_view kObjectName = u"ObjectName";
constexpr std::u16string_view kRequiredPrivileges = u"RequiredPrivileges";
constexpr std::u16string_view kSidType = u"ServiceSidType";
constexpr std::u16string_view kDeleteFlag = u"DeleteFlag";
}  // namespace value

constexpr std::u16string_view kLocalSystem = u"LocalSystem";

// A handle-table object that carries only the access mask asked for at open.
class ManagerObject final : public sync::KernelObject {
 public:
  explicit ManagerObject(ACCESS_MASK access) : access_(access) {}
  // Every requested bit must be held; a request of 0 always passes.
  bool Allows(ACCESS_MASK rights) const { return (access_ & rights) == rights; }

 private:
  ACCESS_MASK access_;
};

// Keeps the service name and its folded key; the access mask is the one asked for at open.
class ServiceObject final : public sync::KernelObject {
 public:
  ServiceObject(std::u16string name, std::string key, ACCESS_MASK access)
      : name_(std::move(name)), key_(std::move(key)), access_(access) {}
  const std::u16string& Name() const { return name_; }
  const std::string& Key() const { return key_; }
  bool Allows(ACCESS_MASK rights) const { return (access_ & rights) == rights; }

 private:
  std::u16string name_;
  std::string key_;
  ACCESS_MASK access_;
};

// Returns null for a handle that is not a manager object, and null with ERROR_ACCESS_DENIED when
// rights are missing.
std::shared_ptr<ManagerObject> Manager(SC_HANDLE handle, ACCESS_MASK rights) {
  auto manager = sync::ObjectAs<ManagerObject>(handle);
  if (manager && !manager->Allows(rights)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  return manager;
}

// Also rechecks the registry key, so a handle kept past the deletion of its service fails with
// ERROR_SERVICE_DOES_NOT_EXIST.
std::shared_ptr<ServiceObject> Service(SC_HANDLE handle, ACCESS_MASK rights) {
  auto service = sync::ObjectAs<ServiceObject>(handle);
  if (!service) return nullptr;
  if (!service->Allows(rights)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  if (!ServiceExists(service->Name())) {
    SetLastError(ERROR_SERVICE_DOES_NOT_EXIST);
    return nullptr;
  }
  return service;
}

// The type is always SERVICE_WIN32_OWN_PROCESS and both exit codes 0; a null output is ignored.
void Fill(const Status& s, SERVICE_STATUS* status) {
  if (status == nullptr) return;
  *status = SERVICE_STATUS{SERVICE_WIN32_OWN_PROCESS, s.state, s.controlsAccepted, 0, 0, s.checkPoint, s.waitHint};
}

SC_HANDLE OpenService(std::u16string name, std::string key, ACCESS_MASK access) {
  return sync::OpenHandle(std::make_shared<ServiceObject>(std::move(name), std::move(key), access));
}

// Waits for one byte, or the end, on `fd` through the current clock.
void AwaitReadable(int fd, std::uint64_t limitMs) {
  pollfd entry{fd, POLLIN, 0};
  CurrentClock().Poll(std::span(&entry, 1), CurrentClock().TickMs() + limitMs);
}

}  // namespace

}  // namespace zk::service::detail

using namespace zk::service;
using namespace zk::service::detail;

// Only the local machine, named by null or an empty string, is accepted; the database name is
// ignored.
SC_HANDLE OpenSCManagerW(const WCHAR* machine, const WCHAR*, ACCESS_MASK access) {
  if (machine != nullptr && machine[0] != u'\0') {
    SetLastError(ERROR_INVALID_NAME);
    return nullptr;
  }
  return zk::sync::OpenHandle(std::make_shared<ManagerObject>(access));
}

// Only manager and service handles may be closed here.
BOOL CloseServiceHandle(SC_HANDLE handle) {
  const auto object = zk::sync::ObjectOf(handle);
  if (!std::dynamic_pointer_cast<ManagerObject>(object) && !std::dynamic_pointer_cast<ServiceObject>(object)) {
    return FailWith(ERROR_INVALID_HANDLE);
  }
  return CloseHandle(handle);
}

SC_HANDLE CreateServiceW(SC_HANDLE manager, const WCHAR* name, const WCHAR* displayName, ACCESS_MASK access,
                         DWORD serviceType, DWORD startType, DWORD errorControl, const WCHAR* imagePath,
                         const WCHAR*, DWORD*, const WCHAR*, const WCHAR* account, const WCHAR*) {
  // Load order group, tag, dependencies and password are accepted and ignored.
  if (!Manager(manager, SC_MANAGER_CREATE_SERVICE)) return nullptr;
  const auto key = name != nullptr ? FileKey(name) : std::nullopt;
  if (!key || imagePath == nullptr) {
    SetLastError(ERROR_INVALID_NAME);
    return nullptr;
  }
  if (ServiceExists(name)) {
    // A key that still exists but carries the delete flag is reported as marked for deletion
    // rather than as existing.
    SetLastError(MarkedForDelete(name) ? ERROR_SERVICE_MARKED_FOR_DELETE : ERROR_SERVICE_EXISTS);
    return nullptr;
  }
  zk::registry::RegKey service;
  LONG error = service.Create(HKEY_LOCAL_MACHINE, ServiceKeyPath(name), KEY_ALL_ACCESS);
  // The initializer list runs every setter before the loop starts; the loop keeps the first
  // nonzero code, and an error from Create comes before any setter's.
  for (const LONG step : {zk::registry::SetDword(service.Get(), value::kType, serviceType),
                          zk::registry::SetDword(service.Get(), value::kStart, startType),
                          zk::registry::SetDword(service.Get(), value::kErrorControl, errorControl),
                          zk::registry::SetString(service.Get(), value::kImagePath, imagePath),
                          zk::registry::SetString(service.Get(), value::kDisplayName,
                                                  displayName != nullptr ? displayName : name),
                          zk::registry::SetString(service.Get(), value::kObjectName,
                                                  account != nullptr ? account : kLocalSystem.data())}) {
    if (error == 0) error = step;
  }
  if (error != 0) {
    SetLastError(static_cast<DWORD>(error));
    return nullptr;
  }
  // A fresh stopped status replaces any status file left under the same key.
  WriteStatus(*key, Status{});
  return OpenService(name, *key, access);
}

SC_HANDLE OpenServiceW(SC_HANDLE manager, const WCHAR* name, ACCESS_MASK access) {
  // Rights of 0, so any manager handle will do.
  if (!Manager(manager, 0)) return nullptr;
  const auto key = name != nullptr ? FileKey(name) : std::nullopt;
  if (!key) {
    SetLastError(ERROR_INVALID_NAME);
    return nullptr;
  }
  // A deleted service whose process ended meanwhile goes now.
  CompleteDeletion(name);
  if (!ServiceExists(name)) {
    SetLastError(ERROR_SERVICE_DOES_NOT_EXIST);
    return nullptr;
  }
  return OpenService(name, *key, access);
}

// Sets DeleteFlag and tries to finish at once; while the service still runs, the key stays until a
// STOPPED report, OpenServiceW or QueryServiceStatus completes it. TRUE in both cases.
BOOL DeleteService(SC_HANDLE handle) {
  const auto service = Service(handle, SERVICE_DELETE);
  if (!service) return FALSE;
  if (MarkedForDelete(service->Name())) return FailWith(ERROR_SERVICE_MARKED_FOR_DELETE);
  zk::registry::RegKey key;
  if (LONG error = key.Open(HKEY_LOCAL_MACHINE, ServiceKeyPath(service->Name()), KEY_ALL_ACCESS)) {
    return FailWith(static_cast<DWORD>(error));
  }
  if (LONG error = zk::registry::SetDword(key.Get(), value::kDeleteFlag, 1)) return FailWith(static_cast<DWORD>(error));
  // The key is closed before CompleteDeletion deletes its tree.
  key.Close();
  CompleteDeletion(service->Name());
  return TRUE;
}

BOOL StartServiceW(SC_HANDLE handle, DWORD argc, const WCHAR** argv) {
  const auto service = Service(handle, SERVICE_START);
  if (!service) return FALSE;
  if (MarkedForDelete(service->Name())) return FailWith(ERROR_SERVICE_MARKED_FOR_DELETE);
  // CurrentStatus counts a service whose process has ended as stopped, so one that died without
  // reporting can be started again.
  if (CurrentStatus(service->Key()).state != SERVICE_STOPPED) return FailWith(ERROR_SERVICE_ALREADY_RUNNING);
  zk::registry::RegKey key;
  std::u16string imagePath;
  if (key.Open(HKEY_LOCAL_MACHINE, ServiceKeyPath(service->Name()), KEY_QUERY_VALUE) != 0 ||
      zk::registry::GetString(key.Get(), value::kImagePath, imagePath) != 0) {
    return FailWith(ERROR_FILE_NOT_FOUND);
  }
  // ImagePath gives the program and its own arguments; the caller's non-null arguments are
  // appended after them.
  auto args = zk::process::SplitCommandLine(imagePath);
  for (DWORD i = 0; argv != nullptr && i < argc; ++i) {
    if (argv[i] != nullptr) args.emplace_back(argv[i]);
  }
  int ready[2];
  // A pipe failure is reported as ERROR_NOT_ENOUGH_MEMORY.
  if (::pipe2(ready, O_CLOEXEC) != 0) return FailWith(ERROR_NOT_ENOUGH_MEMORY);
  const zk::posix::UniqueFd readEnd(ready[0]);
  zk::posix::UniqueFd writeEnd(ready[1]);
  // The program's copy of the write end is the only one left open: its
  // first report, or its end, wakes the wait below.
  const int inherited = ::dup(writeEnd.Get());
  writeEnd.Reset();
  const auto nameUtf8 = zk::text::Utf16ToUtf8(service->Name());
  const auto pid = zk::process::Spawn(args, {std::string(kServiceNameVariable) + "=" + nameUtf8.value_or(""),
                                             std::string(kReadyFdVariable) + "=" + std::to_string(inherited)});
  ::close(inherited);
  // On a spawn failure the status is left unchanged.
  if (!pid) return FALSE;
  UpdateStatus(service->Key(), [&](Status& s) {
    // If the program has already reported (its pid is stored), its report stays; otherwise
    // START_PENDING with its pid is recorded. A program that reported RUNNING before this runs
    // keeps RUNNING.
    if (s.pid != *pid) s = Status{SERVICE_START_PENDING, 0, 0, 0, *pid};
  });
  // The wait ends on the first report's byte, on the program's exit closing the last write end, or
  // after the limit; TRUE is returned in every case.
  AwaitReadable(readEnd.Get(), kFirstReportLimitMs);
  return TRUE;
}

BOOL QueryServiceStatus(SC_HANDLE handle, SERVICE_STATUS* status) {
  const auto service = Service(handle, SERVICE_QUERY_STATUS);
  if (!service) return FALSE;
  if (status == nullptr) return FailWith(ERROR_INVALID_PARAMETER);
  Fill(CurrentStatus(service->Key()), status);
  // The status is filled before the deletion is finished, so a caller polling a deleted service
  // sees its last STOPPED state.
  CompleteDeletion(service->Name());
  return TRUE;
}

BOOL ControlService(SC_HANDLE handle, DWORD control, SERVICE_STATUS* status) {
  // Only SERVICE_CONTROL_STOP needs a right; every other control passes with rights 0.
  const auto service = Service(handle, control == SERVICE_CONTROL_STOP ? SERVICE_STOP : 0);
  if (!service) return FALSE;
  if (CurrentStatus(service->Key()).state == SERVICE_STOPPED) return FailWith(ERROR_SERVICE_NOT_ACTIVE);
  zk::posix::UniqueFd fd(::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0));
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string path = ControlSocket(service->Key()).string();
  if (!fd || path.size() >= sizeof address.sun_path) return FailWith(ERROR_SERVICE_CANNOT_ACCEPT_CTRL);
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  // connect fails when no dispatcher is listening on the service's socket.
  if (::connect(fd.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::send(fd.Get(), &control, sizeof control, MSG_NOSIGNAL) != static_cast<ssize_t>(sizeof control)) {
    return FailWith(ERROR_SERVICE_CANNOT_ACCEPT_CTRL);
  }
  // Wakes on the answer, or on the dispatcher closing the connection.
  AwaitReadable(fd.Get(), kControlAnswerLimitMs);
  DWORD answer = 0;
  // MSG_DONTWAIT, so a wait that ran out reads nothing and is reported as a timeout.
  if (::recv(fd.Get(), &answer, sizeof answer, MSG_DONTWAIT) != static_cast<ssize_t>(sizeof answer)) {
    return FailWith(ERROR_SERVICE_REQUEST_TIMEOUT);
  }
  // The status is filled once an answer has arrived, even when the handler refused the control.
  Fill(CurrentStatus(service->Key()), status);
  // The handler's nonzero return becomes the last error.
  if (answer != 0) return FailWith(answer);
  return TRUE;
}

BOOL ChangeServiceConfig2W(SC_HANDLE handle, DWORD level, void* info) {
  const auto service = Service(handle, SERVICE_CHANGE_CONFIG);
  if (!service) return FALSE;
  if (info == nullptr) return FailWith(ERROR_INVALID_PARAMETER);
  zk::registry::RegKey key;
  if (LONG error = key.Open(HKEY_LOCAL_MACHINE, ServiceKeyPath(service->Name()), KEY_ALL_ACCESS)) {
    return FailWith(static_cast<DWORD>(error));
  }
  LONG error = 0;
  if (level == SERVICE_CONFIG_SERVICE_SID_INFO) {
    error = zk::registry::SetDword(key.Get(), value::kSidType, static_cast<SERVICE_SID_INFO*>(info)->dwServiceSidType);
  } else if (level == SERVICE_CONFIG_REQUIRED_PRIVILEGES_INFO) {
    std::vector<std::u16string> privileges;
    // Walks a double-NUL-terminated string list; a null pointer or an empty first string stores an
    // empty list.
    for (const WCHAR* p = static_cast<SERVICE_REQUIRED_PRIVILEGES_INFOW*>(info)->pmszRequiredPrivileges;
         p != nullptr && *p != u'\0'; p += std::char_traits<WCHAR>::length(p) + 1) {
      privileges.emplace_back(p);
    }
    error = zk::registry::SetMultiString(key.Get(), value::kRequiredPrivileges, privileges);
  } else {
    return FailWith(ERROR_INVALID_LEVEL);
  }
  return error == 0 ? TRUE : FailWith(static_cast<DWORD>(error));
}
