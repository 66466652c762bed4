// Setting printers and drivers up in the sysroot: what an installer or a test
// does before the system's code opens a printer. Each call answers a Win32
// error code (ERROR_SUCCESS when done).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/spooler/spooler_types.h"

namespace zk::spooler {

struct PrinterSetup {
  std::u16string name;
  std::optional<std::u16string> driver;
  std::optional<std::u16string> port;
  std::optional<std::u16string> printProcessor = std::u16string(u"winprint");
  std::optional<std::u16string> datatype = std::u16string(u"RAW");
  DWORD attributes = PRINTER_ATTRIBUTE_LOCAL;
  // The printer's default device mode, stored byte for byte whatever its
  // size or content (a test may seed a short, foreign or another printer's
  // record); none: the printer has no device mode.
  std::optional<std::vector<std::uint8_t>> devmode;
};

// ERROR_INVALID_PRINTER_NAME for an empty name or one holding '\' or ',';
// ERROR_PRINTER_ALREADY_EXISTS; ERROR_UNKNOWN_PRINTER_DRIVER for a driver
// the sysroot does not have (AddPrinterDriver first). With
// PRINTER_ATTRIBUTE_DEFAULT the printer becomes the default printer
// (SetDefaultPrinter).
DWORD AddPrinter(const PrinterSetup& setup);
// Removes the printer with its printer data and its jobs; when it was the
// default printer, the printer that was the default before it becomes the
// default again, else the first printer left (none left: no default).
// ERROR_INVALID_PRINTER_NAME when there is none. Handles still open on it
// fail from then on.
DWORD DeletePrinter(std::u16string_view name);
// Replaces (none: removes) the printer's default device mode, byte for byte.
DWORD SetPrinterDevmode(std::u16string_view name, std::optional<std::span<const std::uint8_t>> devmode);
// Sets the attribute bits `set` and clears those of `clear` (keeping the
// printed jobs, say). ERROR_INVALID_PRINTER_NAME when there is no printer.
DWORD ChangePrinterAttributes(std::u16string_view name, DWORD set, DWORD clear);
// The printers' names, in the order of their names without case.
std::vector<std::u16string> ListPrinters();

struct PrinterDataValue {
  std::u16string name;
  DWORD type = 0;
  std::vector<std::uint8_t> data;
};
// The printer's data, in the order the values were first written; none for
// an unknown printer.
std::optional<std::vector<PrinterDataValue>> ListPrinterData(std::u16string_view printer);

// An x64 version-3 driver. File names stand for files of the version folder.
struct DriverSetup {
  std::u16string name;
  std::optional<std::u16string> driverFile;
  std::optional<std::u16string> dataFile;
  std::optional<std::u16string> configFile;
  std::optional<std::u16string> helpFile;
  std::vector<std::u16string> dependentFiles;
  std::optional<std::u16string> monitor;
  std::optional<std::u16string> datatype;
};

// Adds or replaces the driver. ERROR_INVALID_PARAMETER for an empty name or
// one holding '\'.
DWORD AddPrinterDriver(const DriverSetup& setup);

}  // namespace zk::spooler
