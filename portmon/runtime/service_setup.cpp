// CouSetupService, InfSetupEntry, CouUnsetupNullPipe and CouPMSetupRegistry.
#include "portmon/runtime/service_setup.h"

#include "platform/clock/clock.h"
#include "platform/osversion/osversion.h"
#include "platform/process/command_line.h"
#include "platform/process/spawn.h"
#include "platform/registry/reg_key.h"
#include "platform/registry/typed_value.h"
#include "platform/service/service.h"
#include "platform/win32/errors.h"
#include "platform/win32/limits.h"
#include "portmon/runtime/result_codes.h"
#include "product/product_build.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace {

// Windows major version from which the service also gets its required privileges and an
// unrestricted service SID; older systems skip that step in Install.
constexpr DWORD kFirstVersionWithPrivileges = 6;
// Appended to the quoted service image to form the Run value's command line, which starts the same
// program as a per-user instance.
constexpr std::u16string_view kUiManageSwitch = u" -uimanage";
constexpr std::u16string_view kProgramSuffix = u".EXE";

// The privileges the service needs, as one multi-string.
constexpr WCHAR kRequiredPrivileges[] =
    u"SeImpersonatePrivilege\0SeAssignPrimaryTokenPrivilege\0SeChangeNotifyPrivilege\0SeAuditPrivilege\0"
    u"SeSecurityPrivilege\0SeCreateGlobalPrivilege\0";

const zk::product::RuntimeNames& Names() { return zk::product::CurrentBuild().runtime; }

// Owns one service-control handle and closes it at scope end; Close can be called early, reports
// whether closing succeeded, treats an empty handle as closed, and leaves the handle empty so the
// destructor does not close it twice.
class ScHandle {
 public:
  explicit ScHandle(SC_HANDLE handle = nullptr) : handle_(handle) {}
  ScHandle(const ScHandle&) = delete;
  ScHandle& operator=(const ScHandle&) = delete;
  ~ScHandle() { Close(); }
  SC_HANDLE Get() const { return handle_; }
  explicit operator bool() const { return handle_ != nullptr; }
  bool Close() {
    const bool closed = handle_ == nullptr || CloseServiceHandle(handle_);
    handle_ = nullptr;
    return closed;
  }

 private:
  SC_HANDLE handle_;
};

// <runtime folder><program>.EXE; the x86 runtime starts the x86 program.
std::optional<std::u16string> ProgramPath() {
  WCHAR folder[kMaxPathChars];
  WCHAR module[kMaxPathChars];
  if (!CouGetModuleDir(folder, kMaxPathChars) || !CouGetModuleName(module, kMaxPathChars)) return std::nullopt;
  const auto& files = zk::product::CurrentBuild().files;
  // The module name is compared whole against the x86 runtime's file name; any other name selects
  // the x64 program.
  const std::u16string_view program = module == files.runtimeX86 ? files.managerProgramX86 : files.managerProgramX64;
  return std::u16string(folder) + std::u16string(program) + std::u16string(kProgramSuffix);
}

// Empty when the status query fails, so callers treat a failed query like a finished wait.
std::optional<SERVICE_STATUS> Query(SC_HANDLE service) {
  SERVICE_STATUS status{};
  if (!QueryServiceStatus(service, &status)) return std::nullopt;
  return status;
}

// Follows a start until the service runs, stops moving on, or the query fails.
void FollowStart(SC_HANDLE service) {
  zk::Clock& clock = zk::CurrentClock();
  auto status = Query(service);
  std::uint64_t since = clock.TickMs();
  DWORD checkPoint = status ? status->dwCheckPoint : 0;
  while (status && status->dwCurrentState != SERVICE_RUNNING) {
    // Polls every tenth of the wait hint, kept between 1 and 10 seconds: a hint of 30000 ms gives
    // 3000 ms, a hint of 2000 ms gives 200 ms raised to 1000 ms.
    clock.Sleep(std::clamp<DWORD>(status->dwWaitHint / 10, zk::rt::kServiceStartPollMinMs, zk::rt::kServiceProgressLimitMs));
    status = Query(service);
    if (!status) return;
    // A rising checkpoint counts as progress and restarts the 10-second window; a service whose
    // checkpoint stays put that long is left starting.
    if (status->dwCheckPoint > checkPoint) {
      checkPoint = status->dwCheckPoint;
      since = clock.TickMs();
    } else if (clock.TickMs() - since >= zk::rt::kServiceProgressLimitMs) {
      return;
    }
  }
}

// Creates an auto-start service running the manager program, grants its privileges, starts it and
// follows the start, then registers and launches the per-user instance; a failed step returns
// FALSE and the earlier steps stay in place.
BOOL Install(SC_HANDLE manager) {
  const auto program = ProgramPath();
  if (!program) return FALSE;
  // Quoted, so that a folder with a space cannot name another program.
  const std::u16string image = zk::process::QuoteArgument(*program);
  const std::u16string name(Names().serviceName);
  const std::u16string display(Names().serviceDisplayName);
  ScHandle service(CreateServiceW(manager, name.c_str(), display.c_str(), SERVICE_ALL_ACCESS,
                                  SERVICE_WIN32_OWN_PROCESS, SERVICE_AUTO_START, SERVICE_ERROR_NORMAL, image.c_str(),
                                  nullptr, nullptr, nullptr, nullptr, nullptr));
  if (!service) return FALSE;
  if (zk::os::CurrentOsVersion().major >= kFirstVersionWithPrivileges) {
    // The configuration call takes a writable string pointer, so the constant multi-string is
    // copied into a vector first.
    std::vector<WCHAR> privileges(std::begin(kRequiredPrivileges), std::end(kRequiredPrivileges));
    SERVICE_REQUIRED_PRIVILEGES_INFOW privilegeInfo{privileges.data()};
    SERVICE_SID_INFO sidInfo{SERVICE_SID_TYPE_UNRESTRICTED};
    if (!ChangeServiceConfig2W(service.Get(), SERVICE_CONFIG_REQUIRED_PRIVILEGES_INFO, &privilegeInfo) ||
        !ChangeServiceConfig2W(service.Get(), SERVICE_CONFIG_SERVICE_SID_INFO, &sidInfo)) {
      return FALSE;
    }
  }
  // A failed start is not an error here: the Run value and the per-user instance are still set up.
  if (StartServiceW(service.Get(), 0, nullptr)) FollowStart(service.Get());
  std::u16string commandLine = image + std::u16string(kUiManageSwitch);
  zk::registry::RegKey run;
  if (run.Create(HKEY_LOCAL_MACHINE, zk::service::kRunKey, KEY_WRITE) != 0 ||
      zk::registry::SetString(run.Get(), name, commandLine) != 0) {
    return FALSE;
  }
  PROCESS_INFORMATION started{};
  // The instance runs the same quoted image with the -uimanage switch; commandLine is passed
  // writable because CreateProcessW may modify it.
  if (!CreateProcessW(nullptr, commandLine.data(), FALSE, 0, nullptr, &started)) return FALSE;
  // Listed at once, so that a removal right after this finds it.
  zk::service::ListRunProgram(name, static_cast<pid_t>(started.dwProcessId));
  CloseHandle(started.hThread);
  CloseHandle(started.hProcess);
  return TRUE;
}

// Stops the service within 10 seconds of start, a tick the caller took: it first waits one wait
// hint in case the service is already stopping, sends the stop control only while time remains,
// then polls until it reports stopped or time runs out.
void Stop(SC_HANDLE manager, std::uint64_t start) {
  zk::Clock& clock = zk::CurrentClock();
  const std::u16string name(Names().serviceName);
  ScHandle service(OpenServiceW(manager, name.c_str(), SERVICE_ALL_ACCESS));
  if (!service) return;
  auto status = Query(service.Get());
  if (!status || status->dwCurrentState == SERVICE_STOPPED) return;
  clock.Sleep(status->dwWaitHint);
  status = Query(service.Get());
  if (!status || status->dwCurrentState == SERVICE_STOPPED) return;
  if (clock.TickMs() - start < zk::rt::kServiceProgressLimitMs) {
    SERVICE_STATUS after{};
    ControlService(service.Get(), SERVICE_CONTROL_STOP, &after);
  }
  while (clock.TickMs() - start < zk::rt::kServiceProgressLimitMs) {
    // A wait hint of 0 would make this a busy loop.
    clock.Sleep(std::max(status->dwWaitHint, zk::rt::kServiceStopPollMinMs));
    status = Query(service.Get());
    if (!status || status->dwCurrentState == SERVICE_STOPPED) return;
  }
}

// Stops, deletes and unregisters the service, then returns TRUE only once the service can no
// longer be opened, polling up to 51 times with 100 ms pauses, about 5.1 seconds; FALSE if it is
// still there.
BOOL Remove(SC_HANDLE manager) {
  zk::Clock& clock = zk::CurrentClock();
  const std::u16string name(Names().serviceName);
  Stop(manager, clock.TickMs());
  bool deleted = false;
  {
    // Scoped so the delete handle is closed before the polling below, since the service control
    // manager removes a service marked for deletion only after its handles close.
    ScHandle service(OpenServiceW(manager, name.c_str(), SERVICE_DELETE));
    deleted = service && DeleteService(service.Get());
  }
  if (deleted) {
    zk::registry::RegKey run;
    // The null-session pipe entry is removed only when the Run value was there to delete, so a
    // missing value also leaves the pipe entry alone.
    if (run.Open(HKEY_LOCAL_MACHINE, zk::service::kRunKey, KEY_WRITE) == 0 &&
        RegDeleteValueW(run.Get(), name.c_str()) == 0) {
      const std::u16string pipe(Names().registrationPipe);
      CouUnsetupNullPipe(pipe.c_str());
    }
    // The per-user instances serve the service alone: they end with it,
    // each ending its listener host first.
    zk::service::EndRunPrograms(name, zk::rt::kUserInstanceStopLimitMs);
  }
  for (int tries = 0; tries < zk::rt::kServiceGoneTries; ++tries) {
    ScHandle service(OpenServiceW(manager, name.c_str(), SERVICE_QUERY_STATUS));
    if (!service) return TRUE;
    // Closed before the pause so this handle does not itself keep the deleted service present.
    service.Close();
    clock.Sleep(zk::rt::kServiceGonePauseMs);
  }
  return FALSE;
}

}  // namespace

namespace zk::rt {

// Builds Software\<kit>\<product key or service name>; a longer path is cut to kMaxPathChars - 1
// characters, which the header gives as 259.
std::u16string ProductKeyPath(const WCHAR* productKey) {
  std::u16string path = u"Software\\" + std::u16string(Names().kitName) + u"\\";
  path += productKey != nullptr ? std::u16string(productKey) : std::u16string(Names().serviceName);
  if (path.size() > kMaxPathChars - 1) path.resize(kMaxPathChars - 1);
  return path;
}

}  // namespace zk::rt

// Returns the install or remove result only if the manager handle also closes without error; any
// exception becomes FALSE.
BOOL CouSetupService(BOOL install) {
  try {
    ScHandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
    if (!manager) return FALSE;
    const BOOL result = install ? Install(manager.Get()) : Remove(manager.Get());
    return manager.Close() ? result : FALSE;
  } catch (...) {
    return FALSE;
  }
}

// Reinstalls: any existing service is removed first, the results of both steps are ignored, and
// TRUE is returned once the manager opened.
BOOL InfSetupEntry() {
  try {
    if (!CouInitLibrary()) return FALSE;
    ScHandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
    if (!manager) return FALSE;
    Remove(manager.Get());
    Install(manager.Get());
    return TRUE;
  } catch (...) {
    return FALSE;
  }
}

// Removes the first entry equal to pipeName from the null-session pipe list; a name that is not
// listed is success without a write, and failing to open or read the value sets kSystemCallFailed.
BOOL CouUnsetupNullPipe(const WCHAR* pipeName) {
  try {
    if (pipeName == nullptr) {
      CouSetLastError(zk::rt::kNullArgument);
      return FALSE;
    }
    zk::registry::RegKey key;
    std::vector<std::u16string> pipes;
    if (key.Open(HKEY_LOCAL_MACHINE, zk::service::kLanmanParametersKey, KEY_READ | KEY_WRITE) != 0 ||
        zk::registry::GetMultiString(key.Get(), zk::service::kNullSessionPipesValue, pipes) != 0) {
      CouSetLastError(zk::rt::kSystemCallFailed);
      return FALSE;
    }
    const auto found = std::ranges::find(pipes, std::u16string_view(pipeName));
    if (found != pipes.end()) {
      pipes.erase(found);
      if (zk::registry::SetMultiString(key.Get(), zk::service::kNullSessionPipesValue, pipes) != 0) {
        CouSetLastError(zk::rt::kSystemCallFailed);
        return FALSE;
      }
    }
    CouSetLastError(zk::rt::kOk);
    return TRUE;
  } catch (const std::bad_alloc&) {
    CouSetLastError(zk::rt::kOutOfMemory);
    return FALSE;
  } catch (...) {
    CouSetLastError(zk::rt::kSystemCallFailed);
    return FALSE;
  }
}

// With create, creates the product key. Otherwise deletes the product key's whole tree and then
// the kit key, the latter only when no subkeys or values remain under it; a non-empty kit key
// returns FALSE although the product key is gone.
BOOL CouPMSetupRegistry(BOOL create, const WCHAR* productKey) {
  try {
    const std::u16string path = zk::rt::ProductKeyPath(productKey);
    if (create) {
      zk::registry::RegKey key;
      return key.Create(HKEY_LOCAL_MACHINE, path, KEY_ALL_ACCESS) == 0;
    }
    const std::u16string kit = u"Software\\" + std::u16string(Names().kitName);
    zk::registry::RegKey kitKey;
    if (kitKey.Open(HKEY_LOCAL_MACHINE, kit, KEY_ALL_ACCESS) != 0) return FALSE;
    const std::u16string product = path.substr(kit.size() + 1);
    if (RegDeleteTreeW(kitKey.Get(), product.c_str()) != 0) return FALSE;
    DWORD subKeys = 0;
    DWORD values = 0;
    if (RegQueryInfoKeyW(kitKey.Get(), &subKeys, nullptr, &values, nullptr, nullptr) != 0) return FALSE;
    if (subKeys != 0 || values != 0) return FALSE;
    kitKey.Close();
    zk::registry::RegKey software;
    if (software.Open(HKEY_LOCAL_MACHINE, u"Software", KEY_ALL_ACCESS) != 0) return FALSE;
    return RegDeleteKeyW(software.Get(), std::u16string(Names().kitName).c_str()) == 0;
  } catch (...) {
    return FALSE;
  }
}
