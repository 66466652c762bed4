// The service control manager, shaped as the system's code calls it. The
// service database lives in the sysroot's registry
// (SYSTEM\CurrentControlSet\Services\<name>); a started service's program
// runs as its own process (posix_spawn, an argument vector from the image
// path, never a shell), reports its state through SetServiceStatus and takes
// control codes on a socket of the run folder. A service deleted while it
// runs goes when it stops.
#pragma once

#include "platform/sync/handle.h"
#include "platform/win32/access_rights.h"
#include "platform/win32/types.h"

#include <sys/types.h>

#include <cstdint>
#include <string_view>

using SC_HANDLE = HANDLE;
using SERVICE_STATUS_HANDLE = HANDLE;

inline constexpr ACCESS_MASK SC_MANAGER_CONNECT = 0x0001;
inline constexpr ACCESS_MASK SC_MANAGER_CREATE_SERVICE = 0x0002;
inline constexpr ACCESS_MASK SC_MANAGER_ALL_ACCESS = 0xF003F;

inline constexpr ACCESS_MASK SERVICE_QUERY_CONFIG = 0x0001;
inline constexpr ACCESS_MASK SERVICE_CHANGE_CONFIG = 0x0002;
inline constexpr ACCESS_MASK SERVICE_QUERY_STATUS = 0x0004;
inline constexpr ACCESS_MASK SERVICE_START = 0x0010;
inline constexpr ACCESS_MASK SERVICE_STOP = 0x0020;
inline constexpr ACCESS_MASK SERVICE_ALL_ACCESS = 0xF01FF;
inline constexpr ACCESS_MASK SERVICE_DELETE = 0x00010000;  // DELETE

inline constexpr DWORD SERVICE_WIN32_OWN_PROCESS = 0x10;
inline constexpr DWORD SERVICE_AUTO_START = 2;
inline constexpr DWORD SERVICE_DEMAND_START = 3;
inline constexpr DWORD SERVICE_ERROR_NORMAL = 1;

inline constexpr DWORD SERVICE_STOPPED = 1;
inline constexpr DWORD SERVICE_START_PENDING = 2;
inline constexpr DWORD SERVICE_STOP_PENDING = 3;
inline constexpr DWORD SERVICE_RUNNING = 4;

inline constexpr DWORD SERVICE_CONTROL_STOP = 1;
inline constexpr DWORD SERVICE_CONTROL_INTERROGATE = 4;
inline constexpr DWORD SERVICE_ACCEPT_STOP = 1;

inline constexpr DWORD SERVICE_CONFIG_SERVICE_SID_INFO = 5;
inline constexpr DWORD SERVICE_CONFIG_REQUIRED_PRIVILEGES_INFO = 6;
inline constexpr DWORD SERVICE_SID_TYPE_UNRESTRICTED = 1;

struct SERVICE_STATUS {
  DWORD dwServiceType;
  DWORD dwCurrentState;
  DWORD dwControlsAccepted;
  DWORD dwWin32ExitCode;
  DWORD dwServiceSpecificExitCode;
  DWORD dwCheckPoint;
  DWORD dwWaitHint;
};

struct SERVICE_REQUIRED_PRIVILEGES_INFOW {
  WCHAR* pmszRequiredPrivileges;  // MULTI_SZ
};

struct SERVICE_SID_INFO {
  DWORD dwServiceSidType;
};

using LPSERVICE_MAIN_FUNCTIONW = void (*)(DWORD argc, WCHAR** argv);
using LPHANDLER_FUNCTION_EX = DWORD (*)(DWORD control, DWORD eventType, void* eventData, void* context);

struct SERVICE_TABLE_ENTRYW {
  WCHAR* lpServiceName;
  LPSERVICE_MAIN_FUNCTIONW lpServiceProc;
};

// Only the local machine (null or empty name) and the active database.
SC_HANDLE OpenSCManagerW(const WCHAR* machine, const WCHAR* database, ACCESS_MASK access);
BOOL CloseServiceHandle(SC_HANDLE handle);
// ERROR_SERVICE_EXISTS, ERROR_SERVICE_MARKED_FOR_DELETE, ERROR_INVALID_NAME.
// The account, password, load order group, tag and dependencies are not kept.
SC_HANDLE CreateServiceW(SC_HANDLE manager, const WCHAR* name, const WCHAR* displayName, ACCESS_MASK access,
                         DWORD serviceType, DWORD startType, DWORD errorControl, const WCHAR* imagePath,
                         const WCHAR* loadOrderGroup, DWORD* tagId, const WCHAR* dependencies,
                         const WCHAR* account, const WCHAR* password);
// ERROR_SERVICE_DOES_NOT_EXIST.
SC_HANDLE OpenServiceW(SC_HANDLE manager, const WCHAR* name, ACCESS_MASK access);
BOOL DeleteService(SC_HANDLE service);
BOOL StartServiceW(SC_HANDLE service, DWORD argc, const WCHAR** argv);
BOOL ControlService(SC_HANDLE service, DWORD control, SERVICE_STATUS* status);
BOOL QueryServiceStatus(SC_HANDLE service, SERVICE_STATUS* status);
// Levels SERVICE_CONFIG_SERVICE_SID_INFO and SERVICE_CONFIG_REQUIRED_PRIVILEGES_INFO.
BOOL ChangeServiceConfig2W(SC_HANDLE service, DWORD level, void* info);

// The service process's side. The dispatcher returns when the service's
// main function has returned.
BOOL StartServiceCtrlDispatcherW(const SERVICE_TABLE_ENTRYW* table);
SERVICE_STATUS_HANDLE RegisterServiceCtrlHandlerExW(const WCHAR* name, LPHANDLER_FUNCTION_EX handler, void* context);
BOOL SetServiceStatus(SERVICE_STATUS_HANDLE handle, SERVICE_STATUS* status);

namespace zk::service {

inline constexpr std::u16string_view kServicesKey = u"SYSTEM\\CurrentControlSet\\Services";
inline constexpr std::u16string_view kRunKey = u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\run";
// Command lines run once at the next start of the machine (local machine's
// key) or the next log-on (the user's), each value deleted as it runs.
inline constexpr std::u16string_view kRunOnceKey = u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce";
// The server service's list of pipes that anonymous callers may open.
inline constexpr std::u16string_view kLanmanParametersKey =
    u"SYSTEM\\CurrentControlSet\\Services\\lanmanserver\\parameters";
inline constexpr std::u16string_view kNullSessionPipesValue = u"NullSessionPipes";

// A user logs on: every command line of the machine's Run key starts, as
// the shell starts them, listed under its value's name (ListRunProgram).
// Answers how many started.
int LogOnUser();

// A program that lives for the user's session puts itself on the session's
// list; LogOffUser asks every one still running to stop (SIGTERM), as the
// end of a session does. Answers how many were asked.
void JoinUserSession();
int LogOffUser();

// The programs running in the user's session for the Run value `name`,
// listed by whoever started one (the log-on, or the set-up that wrote the
// value) or by the program itself; EndRunPrograms stops those still
// running, as their value goes away: asked first, killed after `limitMs`
// (process::StopProcesses). Answers how many were running.
void ListRunProgram(std::u16string_view name, pid_t pid);
int EndRunPrograms(std::u16string_view name, std::uint64_t limitMs);

}  // namespace zk::service
