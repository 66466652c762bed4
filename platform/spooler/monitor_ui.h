// The table a port monitor's user-interface library hands the spooler's
// user-interface side: its one export returns it, and the spooler calls the
// three entry points when the user adds, configures or deletes a port.
#pragma once

#include "platform/win32/types.h"
#include "platform/windows/window_types.h"

struct MONITORUI {
  DWORD dwMonitorUISize;
  BOOL (*pfnAddPortUI)(const WCHAR* pszServer, HWND hWnd, const WCHAR* pszPortNameIn, WCHAR** ppszPortNameOut);
  BOOL (*pfnConfigurePortUI)(const WCHAR* pszServer, HWND hWnd, const WCHAR* pszPortName);
  BOOL (*pfnDeletePortUI)(const WCHAR* pszServer, HWND hWnd, const WCHAR* pszPortName);
};
static_assert(sizeof(MONITORUI) == 32);

// The export's name and type, as the spooler looks it up.
inline constexpr const char* kInitializePrintMonitorUIName = "InitializePrintMonitorUI";
using PFN_InitializePrintMonitorUI = const MONITORUI* (*)();
