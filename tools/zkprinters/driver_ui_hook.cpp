#include "tools/zkprinters/driver_ui_hook.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/spooler/document_property_modes.h"
#include "platform/spooler/driver_ui_calls.h"
#include "platform/spooler/opened_printer.h"
#include "platform/spooler/printer_admin.h"
#include "platform/spooler/spooler.h"
#include "platform/spooler/spooler_store.h"
#include "platform/win32/errors.h"
#include "platform/win32/last_error.h"
#include "platform/windows/dialogs.h"

namespace zk::printers {
namespace {

// The document sheet on the printer's default settings; OK keeps the user's
// choice as the new defaults, as the printers folder does.
BOOL ShowPreferences(HWND parent, std::u16string name) {
  const spooler::OpenedPrinter printer(name, PRINTER_ACCESS_USE);
  if (printer.Get() == nullptr) return FALSE;
  const LONG size = DocumentPropertiesW(parent, printer.Get(), name.data(), nullptr, nullptr, 0);
  if (size <= 0) return FALSE;
  std::vector<std::uint8_t> devmode(static_cast<std::size_t>(size));
  auto* output = reinterpret_cast<DEVMODEW*>(devmode.data());
  // The stored defaults go in as the sheet's input; a printer without any
  // starts from the driver's.
  const auto record = spooler::ReadPrinter(name);
  std::vector<std::uint8_t> stored = record && record->devmode ? *record->devmode : std::vector<std::uint8_t>{};
  auto* input = stored.empty() ? nullptr : reinterpret_cast<DEVMODEW*>(stored.data());
  const DWORD mode = DM_PROMPT | DM_COPY | (input != nullptr ? DM_MODIFY : 0);
  const LONG answer = DocumentPropertiesW(parent, printer.Get(), name.data(), output, input, mode);
  if (answer == IDCANCEL) return TRUE;
  if (answer != IDOK) return FALSE;
  if (const DWORD error = spooler::SetPrinterDevmode(name, std::span<const std::uint8_t>(devmode))) {
    SetLastError(error);
    return FALSE;
  }
  return TRUE;
}

// The printer sheet: with the right to change the printer where the user has
// it, else read-only (the sheet then disables what cannot be changed).
BOOL ShowProperties(HWND parent, const std::u16string& name) {
  spooler::OpenedPrinter administer(name, PRINTER_ALL_ACCESS);
  if (administer.Get() != nullptr) {
    PrinterProperties(parent, administer.Get());
    return TRUE;
  }
  const spooler::OpenedPrinter use(name, PRINTER_ACCESS_USE);
  if (use.Get() == nullptr) return FALSE;
  PrinterProperties(parent, use.Get());
  return TRUE;
}

}  // namespace

bool DriverUiAvailable() { return true; }

BOOL ShowDriverSheet(HWND parent, std::u16string_view printer, DriverSheet sheet) {
  const std::u16string name(printer);
  return sheet == DriverSheet::kPrintingPreferences ? ShowPreferences(parent, name) : ShowProperties(parent, name);
}

}  // namespace zk::printers
