// Printer and driver information from the spooler, copied into a caller's
// buffer by PrinterInfoType code, and the two facts the settings core asks of
// a printer: whether it is raw-only and what its print processor can do.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "driver/settings/printer_name.h"
#include "driver/settings/proc_caps.h"
#include "platform/spooler/spooler_types.h"

namespace zk::settings {

// The buffer is zero-filled first, whole. Text goes in as UTF-16 units
// (size / 2 of them), cut to the buffer and terminated. True when the
// information was copied.
bool QueryPrinterInfo(HANDLE printer, PrinterName name, std::span<std::uint8_t> buffer, int code);

// One field of level 2 (codes 0, 4, 10, 11, 12, 13, 14).
bool QueryPrinterInfo2Field(HANDLE printer, std::span<std::uint8_t> buffer, int code);
bool QueryPrinterAttributes4(HANDLE printer, std::span<std::uint8_t> buffer);
bool QueryPrinterAttributes5(HANDLE printer, std::span<std::uint8_t> buffer);
// The local printer-driver directory; the "Data" form appends "\3".
bool GetDriverDirectory(std::span<char16_t> buffer);
bool GetDriverDataDirectory(std::span<char16_t> buffer);
// Code 110: the driver's help file; 111: its data file.
bool QueryDriverFile(HANDLE printer, std::span<char16_t> buffer, int code);

// True when read; `rawOnly` says whether PRINTER_ATTRIBUTE_RAW_ONLY is set in
// the level-5 attributes.
bool IsRawOnlyPrinter(HANDLE printer, PrinterName name, bool& rawOnly);

// The print processor's capabilities from the printer-data value `valueName`
// (callers pass kPrintProcCapsValueName). False, with `info` zeroed, on a
// raw-only printer, an unreadable print processor name or value, or a value
// not of level 1.
bool ReadPrintProcCaps(HANDLE printer, PrinterName name, std::u16string_view valueName, ProcCapsInfo& info);

}  // namespace zk::settings
