// The spooler's client calls, shaped as the system's code makes them, over
// the printers and drivers kept in the sysroot's registry (see
// spooler_store.h for the layout). Every call reads the state afresh, so
// several processes of one sysroot see each other's changes.
//
// Printer names compare without regard to case. A name may carry a server
// part ("\\SERVER\Name"), taken as this machine since the sysroot is the
// only one, and a comma-separated suffix ("Name,LocalOnly"), which is
// ignored for now.
#pragma once

#include "platform/registry/registry.h"  // printer data types are the registry value types
#include "platform/spooler/spooler_types.h"

// Opens a printer with the access of `defaults` (generic rights mapped to the
// printer's; no defaults or no access asked: PRINTER_ACCESS_USE). The
// defaults' data type and device mode are not kept. FALSE with
// ERROR_INVALID_PRINTER_NAME for an unknown printer, ERROR_INVALID_PARAMETER
// for a null name or handle pointer.
BOOL OpenPrinterW(const WCHAR* printerName, HANDLE* printer, const PRINTER_DEFAULTSW* defaults);
BOOL ClosePrinter(HANDLE printer);

// Levels 1 to 9 (see printer_levels.h). Needs PRINTER_ACCESS_USE or _ADMINISTER. A buffer
// smaller than the level needs: FALSE, ERROR_INSUFFICIENT_BUFFER and
// *needed the size in bytes. ERROR_INVALID_LEVEL for other levels.
BOOL GetPrinterW(HANDLE printer, DWORD level, BYTE* buffer, DWORD bufferSize, DWORD* needed);

// Printer data: typed values of the printer. The result is the error code
// (the last error is not set). GetPrinterDataW: ERROR_FILE_NOT_FOUND for a
// missing value; a buffer smaller than the value: ERROR_MORE_DATA, nothing
// copied, *needed the value's size (also on success). `type` may be null.
// SetPrinterDataW needs PRINTER_ACCESS_ADMINISTER (ERROR_ACCESS_DENIED).
DWORD GetPrinterDataW(HANDLE printer, const WCHAR* valueName, DWORD* type, BYTE* data, DWORD size, DWORD* needed);
DWORD SetPrinterDataW(HANDLE printer, const WCHAR* valueName, DWORD type, const BYTE* data, DWORD size);

// Level 1: the environment's driver folder of the local machine (null or
// empty server), without the version folder:
// C:\Windows\System32\spool\drivers\x64 for "Windows x64" (or a null or empty
// environment). The size is in bytes, the terminator included;
// ERROR_INSUFFICIENT_BUFFER with *needed when the buffer is short.
BOOL GetPrinterDriverDirectoryW(const WCHAR* serverName, const WCHAR* environment, DWORD level, BYTE* buffer,
                                DWORD bufferSize, DWORD* needed);

// Level 3 of the printer's driver in `environment` ("Windows x64", or null or
// empty). File fields are full paths in the driver's version folder.
// ERROR_UNKNOWN_PRINTER_DRIVER when the driver is not installed.
BOOL GetPrinterDriverW(HANDLE printer, const WCHAR* environment, DWORD level, BYTE* buffer, DWORD bufferSize,
                       DWORD* needed);
