// A file of a printer's driver, by its role, read from the driver's level-3
// information: what GDI loads to draw and what the spooler loads to show the
// driver's settings.
#pragma once

#include <optional>
#include <string>

#include "platform/spooler/spooler_types.h"

namespace zk::spooler {

enum class DriverFileRole { kDriver, kConfig };

// The file's full Windows path; none, with the last error set, when the
// driver is unknown or names no such file (ERROR_UNKNOWN_PRINTER_DRIVER).
std::optional<std::u16string> PrinterDriverFile(HANDLE printer, DriverFileRole role);

}  // namespace zk::spooler
