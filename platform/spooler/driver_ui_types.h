// What the spooler and applications hand a printer driver's user-interface
// library: the document and device property headers its page providers get,
// the mode flags of DocumentProperties, and the types of the exports the
// spooler looks up in the library named by the driver's configuration file.
#pragma once

#include "platform/spooler/document_property_modes.h"
#include "platform/spooler/spooler_types.h"
#include "platform/windows/compstui.h"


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
