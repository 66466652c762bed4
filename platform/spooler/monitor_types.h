// The port-monitor side of the spooler: the tables a monitor hands the
// spooler and the spooler hands the monitor, the port levels and the
// constants of the calls a monitor makes back.
#pragma once

#include "platform/spooler/spooler_types.h"

// Port information levels.
struct PORT_INFO_1W {
  WCHAR* pName;
};
// One 8-byte pointer; this pins the 64-bit layout a monitor expects.
static_assert(sizeof(PORT_INFO_1W) == 8);

struct PORT_INFO_2W {
  WCHAR* pPortName;
  WCHAR* pMonitorName;
  WCHAR* pDescription;
  DWORD fPortType;
  DWORD Reserved;
};
// Three 8-byte pointers (24) plus two DWORDs (8) give 32, with no padding.
static_assert(sizeof(PORT_INFO_2W) == 32);

// Bits of fPortType, combined with or: a port that both writes and reads has 0x0003.
inline constexpr DWORD PORT_TYPE_WRITE = 0x0001;
inline constexpr DWORD PORT_TYPE_READ = 0x0002;

// SetPortW level 3.
struct PORT_INFO_3W {
  // No size check here. On 64-bit, padding puts pszStatus at offset 8 and dwSeverity at 16, so the
  // size is 24.
  DWORD dwStatus;
  WCHAR* pszStatus;
  DWORD dwSeverity;
};

inline constexpr DWORD PORT_STATUS_TYPE_ERROR = 1;
inline constexpr DWORD PORT_STATUS_TYPE_WARNING = 2;
inline constexpr DWORD PORT_STATUS_TYPE_INFO = 3;
// The highest PORT_STATUS_* code (PORT_STATUS_OFFLINE 1 .. PORT_STATUS_POWER_SAVE 12).
inline constexpr DWORD PORT_STATUS_LAST = 12;

// SetJobW commands.
inline constexpr DWORD JOB_CONTROL_PAUSE = 1;
inline constexpr DWORD JOB_CONTROL_RESUME = 2;
inline constexpr DWORD JOB_CONTROL_CANCEL = 3;
inline constexpr DWORD JOB_CONTROL_RESTART = 4;
inline constexpr DWORD JOB_CONTROL_DELETE = 5;
// Per the despool rules in monitor_host.h, this report from the monitor decides whether an ended
// job counts as printed or stays in error.
inline constexpr DWORD JOB_CONTROL_SENT_TO_PRINTER = 6;
inline constexpr DWORD JOB_CONTROL_LAST_PAGE_EJECTED = 7;

// The registry callbacks a monitor reaches its own key through. Keys are the
// registry's handles passed as HANDLE; hSpooler is the MONITORINIT's.
struct MONITORREG {
  // kMonitorReg sets this to sizeof(MONITORREG).
  DWORD cbSize;
  // The callbacks in monitor_host.cpp ignore pSecurityAttributes and hSpooler.
  LONG (*fpCreateKey)(HANDLE hcKey, const WCHAR* pszSubKey, DWORD dwOptions, ACCESS_MASK samDesired,
                      void* pSecurityAttributes, HANDLE* phckResult, DWORD* pdwDisposition, HANDLE hSpooler);
  LONG (*fpOpenKey)(HANDLE hcKey, const WCHAR* pszSubKey, ACCESS_MASK samDesired, HANDLE* phkResult,
                    HANDLE hSpooler);
  LONG (*fpCloseKey)(HANDLE hcKey, HANDLE hSpooler);
  LONG (*fpDeleteKey)(HANDLE hcKey, const WCHAR* pszSubKey, HANDLE hSpooler);
  // EnumKeyCallback ignores pftLastWriteTime.
  LONG (*fpEnumKey)(HANDLE hcKey, DWORD dwIndex, WCHAR* pszName, DWORD* pcchName, void* pftLastWriteTime,
                    HANDLE hSpooler);
  LONG (*fpQueryInfoKey)(HANDLE hcKey, DWORD* pcSubKeys, DWORD* pcbKey, DWORD* pcValues, DWORD* pcbValue,
                         DWORD* pcbData, DWORD* pcbSecurityDescriptor, void* pftLastWriteTime, HANDLE hSpooler);
  LONG (*fpSetValue)(HANDLE hcKey, const WCHAR* pszValue, DWORD dwType, const BYTE* pData, DWORD cbData,
                     HANDLE hSpooler);
  LONG (*fpDeleteValue)(HANDLE hcKey, const WCHAR* pszValue, HANDLE hSpooler);
  LONG (*fpEnumValue)(HANDLE hcKey, DWORD dwIndex, WCHAR* pszValue, DWORD* pcbValue, DWORD* pType, BYTE* pData,
                      DWORD* pcbData, HANDLE hSpooler);
  LONG (*fpQueryValue)(HANDLE hcKey, const WCHAR* pszValue, DWORD* pType, BYTE* pData, DWORD* pcbData,
                       HANDLE hSpooler);
};

struct MONITORINIT {
  DWORD cbSize;
  HANDLE hSpooler;
  // Load fills this with the RegKey it owns, opened with KEY_ALL_ACCESS.
  HANDLE hckRegistryRoot;  // the monitor's own key
  const MONITORREG* pMonitorReg;
  BOOL bLocal;
  const WCHAR* pszServerName;
};

struct BIDI_REQUEST_CONTAINER;
struct BIDI_RESPONSE_CONTAINER;

// The entry points a monitor hands the spooler; absent ones are null.
struct MONITOR2 {
  // Load copies only min(cbSize, sizeof(MONITOR2)) bytes of the table.
  DWORD cbSize;
  BOOL (*pfnEnumPorts)(HANDLE hMonitor, WCHAR* pName, DWORD Level, BYTE* pPorts, DWORD cbBuf, DWORD* pcbNeeded,
                       DWORD* pcReturned);
  BOOL (*pfnOpenPort)(HANDLE hMonitor, WCHAR* pName, HANDLE* pHandle);
  // Typed void* only to hold its place, so the entries after it keep their offsets.
  void* pfnOpenPortEx;
  BOOL (*pfnStartDocPort)(HANDLE hPort, WCHAR* pPrinterName, DWORD JobId, DWORD Level, BYTE* pDocInfo);
  BOOL (*pfnWritePort)(HANDLE hPort, BYTE* pBuffer, DWORD cbBuf, DWORD* pcbWritten);
  BOOL (*pfnReadPort)(HANDLE hPort, BYTE* pBuffer, DWORD cbBuffer, DWORD* pcbRead);
  BOOL (*pfnEndDocPort)(HANDLE hPort);
  BOOL (*pfnClosePort)(HANDLE hPort);
  void* pfnAddPort;
  BOOL (*pfnAddPortEx)(HANDLE hMonitor, WCHAR* pName, DWORD Level, BYTE* lpBuffer, WCHAR* lpMonitorName);
  void* pfnConfigurePort;
  void* pfnDeletePort;
  void* pfnGetPrinterDataFromPort;
  void* pfnSetPortTimeOuts;
  BOOL (*pfnXcvOpenPort)(HANDLE hMonitor, const WCHAR* pszObject, ACCESS_MASK GrantedAccess, HANDLE* phXcv);
  DWORD (*pfnXcvDataPort)(HANDLE hXcv, const WCHAR* pszDataName, BYTE* pInputData, DWORD cbInputData,
                          BYTE* pOutputData, DWORD cbOutputData, DWORD* pcbOutputNeeded);
  BOOL (*pfnXcvClosePort)(HANDLE hXcv);
  void (*pfnShutdown)(HANDLE hMonitor);
  DWORD (*pfnSendRecvBidiDataFromPort)(HANDLE hPort, DWORD dwAccessBit, const WCHAR* pAction,
                                       BIDI_REQUEST_CONTAINER* pReqData, BIDI_RESPONSE_CONTAINER** ppResData);
};
// cbSize is padded to 8, and 19 entries of 8 bytes follow: 8 + 152 = 160.
static_assert(sizeof(MONITOR2) == 160);

using InitializePrintMonitor2Proc = MONITOR2* (*)(MONITORINIT* pMonitorInit, HANDLE* phMonitor);
