// The exports of the driver's user-interface library that the spooler and
// applications call: plain C, results and the last error as the spooler
// expects them, no exception ever leaves them. Callers that load the library
// by name take the function types from here.
#pragma once

#include "platform/loader/loader.h"
#include "platform/spooler/driver_ui_types.h"
#include "platform/spooler/spooler_types.h"
#include "platform/win32/types.h"

#define ZK_UI_EXPORT extern "C" __attribute__((visibility("default")))

// Fills `output` (*size bytes) with a device mode of this driver: the printer's
// settings with `input` merged (CDM_CONVERT, 1) or its defaults
// (CDM_DRIVER_DEFAULT, 4). TRUE and *size 23,284 on success; FALSE with
// ERROR_INVALID_PARAMETER or ERROR_INSUFFICIENT_BUFFER.
ZK_UI_EXPORT BOOL DrvConvertDevMode(WCHAR* printerName, DEVMODEW* input, DEVMODEW* output, LONG* size, DWORD mode);

// The answer to one device-capability question (GDI_ERROR, 0xFFFFFFFF, for
// none); a list answer also fills `output` when one is given.
ZK_UI_EXPORT DWORD DrvDeviceCapabilities(HANDLE printer, WCHAR* deviceName, WORD capability, void* output,
                                         DEVMODEW* devmode);

// The spooler's form of the query, for DC_PAPERNAMES and DC_MEDIAREADY only;
// `outputChars` is the size of `output` in characters.
ZK_UI_EXPORT DWORD DrvSplDeviceCaps(HANDLE printer, WCHAR* printerName, WORD capability, void* output,
                                    DWORD outputChars, DEVMODEW* devmode);

// At process attach keeps the module handle; always TRUE.
ZK_UI_EXPORT BOOL DllMain(HMODULE module, DWORD reason, void* reserved);

// The page providers of the document and printer sheets: 1 handled, -1
// failure. Without info, DrvDocumentPropertySheets takes lParam as a
// DOCUMENTPROPERTYHEADER and answers without a sheet.
ZK_UI_EXPORT LONG DrvDocumentPropertySheets(PROPSHEETUI_INFO* info, LPARAM lParam);
ZK_UI_EXPORT LONG DrvDevicePropertySheets(PROPSHEETUI_INFO* info, LPARAM lParam);

// Mode 0: the device mode's size, 23,284. DM_COPY without output or DM_MODIFY
// without input: -1 with ERROR_INVALID_PARAMETER. DM_PROMPT opens the
// document sheet and answers the common user interface's answer (1 OK,
// 0 Cancel, -1 when it cannot be shown); without it, DM_COPY or DM_UPDATE
// fill the output with the merged settings (1, or 0 when they cannot be
// read).
ZK_UI_EXPORT LONG DrvDocumentProperties(HWND owner, HANDLE printer, WCHAR* printerName, DEVMODEW* output,
                                        DEVMODEW* input, DWORD mode);
// DrvDocumentProperties with DM_ADVANCED | DM_PROMPT | DM_COPY.
ZK_UI_EXPORT LONG DrvAdvancedDocumentProperties(HWND owner, HANDLE printer, WCHAR* printerName, DEVMODEW* output,
                                                DEVMODEW* input);
// The printer sheet; TRUE when it reported OK. A user who may not write the
// printer's data sees every control disabled.
ZK_UI_EXPORT BOOL PrinterProperties(HWND owner, HANDLE printer);

using DrvConvertDevModeFn = BOOL (*)(WCHAR*, DEVMODEW*, DEVMODEW*, LONG*, DWORD);
using DrvDeviceCapabilitiesFn = DWORD (*)(HANDLE, WCHAR*, WORD, void*, DEVMODEW*);
using DrvSplDeviceCapsFn = DWORD (*)(HANDLE, WCHAR*, WORD, void*, DWORD, DEVMODEW*);
