// The spooler's calls that show a printer's settings to the user: they load
// the printer driver's user-interface library (the driver's configuration
// file) for the call and hand it over to its exports.
#pragma once

#include "platform/spooler/driver_ui_types.h"

// Mode 0 answers the size of the driver's device mode. With DM_PROMPT the
// document sheet is shown: IDOK or IDCANCEL, as the user ended it. Otherwise
// the driver's answer (1 done). -1 when the printer's driver or its
// user-interface library cannot be reached (the last error says why), or
// the driver refused.
// C linkage, as the driver's export of the same name has: one declaration
// whichever header a caller takes it from.
extern "C" {
LONG DocumentPropertiesW(HWND owner, HANDLE printer, WCHAR* deviceName, DEVMODEW* output, DEVMODEW* input,
                         DWORD mode);
// The document sheet with the advanced settings, always shown; the output
// receives the settings on OK. IDOK, IDCANCEL or -1 as above.
LONG AdvancedDocumentPropertiesW(HWND owner, HANDLE printer, WCHAR* deviceName, DEVMODEW* output, DEVMODEW* input);
// The printer sheet: TRUE when the user ended it with OK.
BOOL PrinterProperties(HWND owner, HANDLE printer);
}  // extern "C"
