// What the spooler and applications hand a printer driver's user-interface
// library: the document and device property headers its page providers get,
// the mode flags of DocumentProperties, and the types of the exports the
// spooler looks up in the library named by the driver's configuration file.
#pragma once

#include "platform/spooler/spooler_types.h"
#include "platform/windows/compstui.h"

// DocumentProperties modes.
inline constexpr DWORD DM_UPDATE = 0x1;       // also DM_OUT_DEFAULT
inline constexpr DWORD DM_COPY = 0x2;         // also DM_OUT_BUFFER
inline constexpr DWORD DM_PROMPT = 0x4;       // also DM_IN_PROMPT
inline constexpr DWORD DM_MODIFY = 0x8;       // also DM_IN_BUFFER
inline constexpr DWORD DM_ADVANCED = 0x10;
inline constexpr DWORD DM_NOPERMISSION = 0x20;
inline constexpr DWORD DM_USER_DEFAULT = 0x40;

// DEVICEPROPERTYHEADER flags.
inline constexpr WORD DPS_NOPERMISSION = 0x0001;

struct DOCUMENTPROPERTYHEADER {
  WORD cbSize;
  WORD Reserved;
  HANDLE hPrinter;
  WCHAR* pszPrinterName;
  DEVMODEW* pdmIn;
  DEVMODEW* pdmOut;
  DWORD cbOut;
  DWORD fMode;
};

struct DEVICEPROPERTYHEADER {
  WORD cbSize;
  WORD Flags;
  HANDLE hPrinter;
  WCHAR* pszPrinterName;
};

using DrvDocumentPropertySheetsFn = LONG (*)(PROPSHEETUI_INFO* info, LPARAM lParam);
using DrvDevicePropertySheetsFn = LONG (*)(PROPSHEETUI_INFO* info, LPARAM lParam);
using DrvDocumentPropertiesFn = LONG (*)(HWND owner, HANDLE printer, WCHAR* printerName, DEVMODEW* output,
                                         DEVMODEW* input, DWORD mode);
using DrvAdvancedDocumentPropertiesFn = LONG (*)(HWND owner, HANDLE printer, WCHAR* printerName, DEVMODEW* output,
                                                 DEVMODEW* input);
using DrvPrinterPropertiesFn = BOOL (*)(HWND owner, HANDLE printer);
