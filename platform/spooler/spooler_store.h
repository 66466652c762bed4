// Where the spooler keeps its state: the sysroot's HKEY_LOCAL_MACHINE, laid
// out as Windows lays it out, because the graphics driver reads the printer
// and monitor keys directly.
//
//   SYSTEM\CurrentControlSet\Control\Print\Printers\<name>
//     "Name", "Port", "Printer Driver", "Print Processor", "Datatype" (REG_SZ),
//     "Attributes" (REG_DWORD), "Default DevMode" (REG_BINARY, as stored)
//     PrinterDriverData\<value>          the printer data
//   SYSTEM\CurrentControlSet\Control\Print\Environments\Windows x64\Drivers\Version-3\<driver>
//     "Driver", "Data File", "Configuration File", "Help File", "Monitor",
//     "Datatype" (REG_SZ, file names in the version folder),
//     "Dependent Files" (REG_MULTI_SZ), "Version" (REG_DWORD 3)
// A value that is absent stands for a field the printer or driver lacks.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/spooler/printer_admin.h"
#include "platform/win32/types.h"

namespace zk::spooler {

inline constexpr std::u16string_view kPrintersKey = u"SYSTEM\\CurrentControlSet\\Control\\Print\\Printers";
inline constexpr std::u16string_view kEnvironmentX64 = u"Windows x64";
inline constexpr std::u16string_view kDriversKeyX64 =
    u"SYSTEM\\CurrentControlSet\\Control\\Print\\Environments\\Windows x64\\Drivers\\Version-3";
inline constexpr DWORD kDriverVersion3 = 3;

namespace value {
inline constexpr std::u16string_view kName = u"Name";
inline constexpr std::u16string_view kPort = u"Port";
inline constexpr std::u16string_view kPrinterDriver = u"Printer Driver";
inline constexpr std::u16string_view kPrintProcessor = u"Print Processor";
inline constexpr std::u16string_view kDatatype = u"Datatype";
inline constexpr std::u16string_view kAttributes = u"Attributes";
inline constexpr std::u16string_view kDefaultDevmode = u"Default DevMode";
inline constexpr std::u16string_view kPrinterDataKey = u"PrinterDriverData";

inline constexpr std::u16string_view kDriverFile = u"Driver";
inline constexpr std::u16string_view kDataFile = u"Data File";
inline constexpr std::u16string_view kConfigFile = u"Configuration File";
inline constexpr std::u16string_view kHelpFile = u"Help File";
inline constexpr std::u16string_view kDependentFiles = u"Dependent Files";
inline constexpr std::u16string_view kMonitor = u"Monitor";
inline constexpr std::u16string_view kVersion = u"Version";
}  // namespace value

struct PrinterRecord {
  std::u16string name;  // as added
  std::optional<std::u16string> port;
  std::optional<std::u16string> driver;
  std::optional<std::u16string> printProcessor;
  std::optional<std::u16string> datatype;
  DWORD attributes = 0;
  std::optional<std::vector<std::uint8_t>> devmode;  // the bytes as stored, any size
};

// A driver as stored: the same fields it was added with.
using DriverRecord = DriverSetup;

// Key path of a printer (its own name, no server part or suffix).
std::u16string PrinterKeyPath(std::u16string_view printer);
std::u16string DriverKeyPath(std::u16string_view driver);

std::optional<PrinterRecord> ReadPrinter(std::u16string_view printer);
// Removes the printer's key with its data, and nothing else: no job goes
// and the default printer stays as it is (a rename moves them itself).
// ERROR_INVALID_PRINTER_NAME when there is no such printer.
DWORD RemovePrinterKey(std::u16string_view printer);
std::optional<DriverRecord> ReadDriver(std::u16string_view driver);

// A name as callers pass it: the server part and the suffix removed.
std::u16string_view PrinterOwnName(std::u16string_view name);

}  // namespace zk::spooler
