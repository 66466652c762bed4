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
