// The calls a port monitor makes back into the spooler and the system while
// it serves the spooler: job control, port status, running as the spooler or
// as the job's user, messages to the users' sessions, its own strings and the
// temporary folder. Each call is written to the monitor event log
// (monitor_events.h), so a test sees what the monitor asked for.
#pragma once

#include "platform/spooler/monitor_types.h"
#include "platform/win32/command_ids.h"

// Level 0 with a JOB_CONTROL_* command. JOB_CONTROL_DELETE and _CANCEL delete
// the job (a job still spooling is cancelled); JOB_CONTROL_RESTART hands a job
// in error back to its port (ERROR_INVALID_PARAMETER for a job in no error);
// JOB_CONTROL_SENT_TO_PRINTER and _LAST_PAGE_EJECTED are noted only. Needs
// PRINTER_ACCESS_USE or _ADMINISTER; ERROR_INVALID_PARAMETER for an unknown
// job, ERROR_ACCESS_DENIED for a command on another user's job (root may
// command any), ERROR_INVALID_LEVEL otherwise.
BOOL SetJobW(HANDLE printer, DWORD jobId, DWORD level, BYTE* job, DWORD command);

// Level 3 only (ERROR_INVALID_LEVEL); a null port name or information is
// ERROR_INVALID_PARAMETER. The status is recorded in the event log.
BOOL SetPortW(const WCHAR* serverName, const WCHAR* portName, DWORD level, BYTE* portInfo);

// The thread stops running as the job's user and runs as the spooler; the
// token lets ImpersonatePrinterClient return to the user. Null with
// ERROR_NOT_ENOUGH_MEMORY when no token can be made.
HANDLE RevertToPrinterSelf();
// Runs as the user again and closes the token; FALSE with
// ERROR_INVALID_HANDLE for a handle that is no such token.
BOOL ImpersonatePrinterClient(HANDLE token);

// The temporary folder of the user the thread runs as, with a trailing
// backslash (C:\Windows\Temp\): its length without terminator; when the
// buffer is short, the size needed with the terminator and nothing written.
DWORD GetTempPathW(DWORD bufferLength, WCHAR* buffer);

// String resources: a library that has strings exports
//   extern "C" const ZkStringResource* ZkStringTable();
// returning its table, ended by an entry with a null text.
struct ZkStringResource {
  UINT id;
  const WCHAR* text;
};
using ZkStringTableProc = const ZkStringResource* (*)();
struct HMODULE__;
// Copies at most bufferMax - 1 units and a terminator; the length copied.
// 0 with ERROR_RESOURCE_NAME_NOT_FOUND for a string the module lacks.
int LoadStringW(HMODULE__* module, UINT id, WCHAR* buffer, int bufferMax);

// The debugger output: into the event log.
void OutputDebugStringW(const WCHAR* text);

// Sessions of the machine: the sysroot has one user logged on at the console.
inline constexpr DWORD WTS_CURRENT_SESSION = 0xFFFFFFFFu;
inline constexpr HANDLE WTS_CURRENT_SERVER_HANDLE = nullptr;
enum WTS_CONNECTSTATE_CLASS { WTSActive = 0, WTSConnected, WTSConnectQuery, WTSShadow, WTSDisconnected,
                              WTSIdle, WTSListen, WTSReset, WTSDown, WTSInit };
struct WTS_SESSION_INFOW {
  DWORD SessionId;
  WCHAR* pWinStationName;
  WTS_CONNECTSTATE_CLASS State;
};
inline constexpr DWORD MB_SYSTEMMODAL = 0x00001000;
inline constexpr DWORD IDASYNC = 32001;

BOOL WTSEnumerateSessionsW(HANDLE server, DWORD reserved, DWORD version, WTS_SESSION_INFOW** sessions,
                           DWORD* count);
void WTSFreeMemory(void* memory);
// Recorded in the event log; *response is IDASYNC when not waiting, IDOK else.
BOOL WTSSendMessageW(HANDLE server, DWORD sessionId, const WCHAR* title, DWORD titleBytes, const WCHAR* message,
                     DWORD messageBytes, DWORD style, DWORD timeoutSeconds, DWORD* response, BOOL wait);
