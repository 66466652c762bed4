// Where the printers window reaches a printer's driver user interface
// (printing preferences, printer properties), through the spooler's calls
// that load the printer driver's user-interface library.
#pragma once

#include "platform/windows/window_types.h"

#include <string_view>

namespace zk::printers {

enum class DriverSheet { kPrintingPreferences, kPrinterProperties };

// Whether the driver's user interface can be shown at all.
bool DriverUiAvailable();
// Shows the sheet for the printer, modal to `parent`; FALSE with the last
// error set when it cannot.
BOOL ShowDriverSheet(HWND parent, std::u16string_view printer, DriverSheet sheet);

}  // namespace zk::printers
