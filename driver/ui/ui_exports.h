// The exports of the driver's user-interface library that the spooler and
// applications call: plain C, results and the last error as the spooler
// expects them, no exception ever leaves them. Callers that load the library
// by name take the function types from here.
#pragma once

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

using DrvConvertDevModeFn = BOOL (*)(WCHAR*, DEVMODEW*, DEVMODEW*, LONG*, DWORD);
using DrvDeviceCapabilitiesFn = DWORD (*)(HANDLE, WCHAR*, WORD, void*, DEVMODEW*);
using DrvSplDeviceCapsFn = DWORD (*)(HANDLE, WCHAR*, WORD, void*, DWORD, DEVMODEW*);

// Spooler events and queries.
inline constexpr INT PRINTER_EVENT_ADD_CONNECTION = 1;
inline constexpr INT PRINTER_EVENT_DELETE_CONNECTION = 2;
inline constexpr INT PRINTER_EVENT_INITIALIZE = 3;
inline constexpr INT PRINTER_EVENT_DELETE = 4;
inline constexpr INT PRINTER_EVENT_CACHE_REFRESH = 5;
inline constexpr INT PRINTER_EVENT_CACHE_DELETE = 6;
inline constexpr INT PRINTER_EVENT_ATTRIBUTES_CHANGED = 7;
inline constexpr INT PRINTER_EVENT_CONFIGURATION_CHANGE = 8;
inline constexpr INT DOCUMENTEVENT_UNSUPPORTED = 0;

struct DEVQUERYPRINT_INFO {
  WORD cbSize;
  WORD Level;
  HANDLE hPrinter;
  DEVMODEW* pDevMode;
  WCHAR* pszErrorStr;
  DWORD cchErrorStr;
  DWORD cchNeeded;
};

// Initialisation (3) replaces the printer's stored value with the defaults
// and the trays the printer reports; a configuration change (8) takes the
// trays from the notification text `lParam` (a WCHAR*). Events 1 to 7 do
// nothing; any other event: FALSE with ERROR_INVALID_PARAMETER.
ZK_UI_EXPORT BOOL DrvPrinterEvent(WCHAR* printerName, INT event, DWORD flags, LONG_PTR lParam);
// DOCUMENTEVENT_UNSUPPORTED for every event.
ZK_UI_EXPORT INT DrvDocumentEvent(HANDLE printer, void* dc, INT escape, ULONG inputSize, void* input,
                                  ULONG outputSize, void* output);
// Fills the level's block (1 to 4) for the print processor. FALSE with
// ERROR_INVALID_PARAMETER, nothing written, for another level or no block.
ZK_UI_EXPORT BOOL DrvQueryJobAttributes(HANDLE printer, DEVMODEW* devmode, DWORD level, BYTE* attributeInfo);
// Every job is printable; the resource id, when asked, is 0.
ZK_UI_EXPORT BOOL DevQueryPrint(HANDLE printer, DEVMODEW* devmode, DWORD* resourceId);
ZK_UI_EXPORT BOOL DevQueryPrintEx(DEVQUERYPRINT_INFO* info);
// FALSE with ERROR_NOT_SUPPORTED.
ZK_UI_EXPORT BOOL DrvQueryColorProfile(HANDLE printer, DEVMODEW* devmode, ULONG queryMode, void* profileData,
                                       ULONG* profileSize, DWORD* profileFlags);
// TRUE for upgrade information of level 1 or 2; nothing is changed.
ZK_UI_EXPORT BOOL DrvUpgradePrinter(DWORD level, BYTE* upgradeInfo);

using DrvPrinterEventFn = BOOL (*)(WCHAR*, INT, DWORD, LONG_PTR);
using DrvDocumentEventFn = INT (*)(HANDLE, void*, INT, ULONG, void*, ULONG, void*);
using DrvQueryJobAttributesFn = BOOL (*)(HANDLE, DEVMODEW*, DWORD, BYTE*);
using DevQueryPrintFn = BOOL (*)(HANDLE, DEVMODEW*, DWORD*);
using DevQueryPrintExFn = BOOL (*)(DEVQUERYPRINT_INFO*);
using DrvQueryColorProfileFn = BOOL (*)(HANDLE, DEVMODEW*, ULONG, void*, ULONG*, DWORD*);
using DrvUpgradePrinterFn = BOOL (*)(DWORD, BYTE*);
