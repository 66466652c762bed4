// The settings core's door to the spooler: opening a printer by name and the
// printer-data calls.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "driver/settings/printer_name.h"
#include "platform/spooler/spooler_types.h"

namespace zk::settings {

inline constexpr int kOpenWithAllAccess = 1;  // defaults {no data type, no device mode, PRINTER_ALL_ACCESS}
inline constexpr int kOpenWithoutDefaults = 2;

// Mode 1 opens with PRINTER_ALL_ACCESS, mode 2 or more without defaults,
// mode 0 or below fails. `printer` is cleared first.
bool OpenPrinterByName(PrinterName name, int mode, HANDLE& printer);
bool ClosePrinterHandle(HANDLE printer);

// True when the spooler answers success; `reported` then holds the size it
// reported (the bytes copied into `buffer`).
bool ReadPrinterDataValue(HANDLE printer, PrinterName name, std::u16string_view valueName,
                          std::span<std::uint8_t> buffer, DWORD& reported);
bool WritePrinterDataValue(HANDLE printer, PrinterName name, std::u16string_view valueName, DWORD type,
                           std::span<const std::uint8_t> data);

// "SPLUserModePrinterDriver" as REG_SZ, its size twice its length in
// characters: the terminator is not stored.
bool WriteUserModeDriverValue(HANDLE printer, PrinterName name, std::u16string_view text);

}  // namespace zk::settings
