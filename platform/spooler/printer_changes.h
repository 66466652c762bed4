// Changes made to printers and jobs that raise change notifications, for
// tests and tools that play the part of a user at the print queue. Each call
// answers a Win32 error code (ERROR_SUCCESS when done).
#pragma once

#include "platform/spooler/printer_admin.h"

#include <string>
#include <string_view>

namespace zk::spooler {

// PRINTER_INFO_2W::Status bits kept by the stand-in.
inline constexpr DWORD PRINTER_STATUS_PAUSED = 0x00000001;

// AddPrinter, then the local server's notifications hear of it.
DWORD AddPrinterNotified(const PrinterSetup& setup);
// Renames the printer with its data; handles open on it follow it in this
// process. ERROR_PRINTER_ALREADY_EXISTS when the new name is taken.
DWORD RenamePrinterNotified(std::u16string_view name, std::u16string_view newName);
// Sets or clears PRINTER_STATUS_PAUSED.
DWORD PausePrinterNotified(std::u16string_view name, bool paused);
DWORD DeletePrinterNotified(std::u16string_view name);
// Spools an empty document; *jobId gets its id.
DWORD AddJobNotified(std::u16string_view printer, std::u16string_view document, DWORD* jobId);

// The printer's status bits (0 for an unknown printer).
DWORD PrinterStatus(std::u16string_view name);

namespace detail {
// The name a printer opened under `name` has now, after renames made in this
// process.
std::u16string CurrentPrinterName(std::u16string_view name);
}  // namespace detail

}  // namespace zk::spooler
