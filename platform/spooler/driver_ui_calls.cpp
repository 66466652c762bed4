/*
 * Implements the spooler's property-sheet calls. Each call loads the library named as the printer
 * driver's configuration file and calls its export of the matching name. DriverUi owns the module
 * and frees it when the call returns, so an entry point must never be kept past the call. Prompted
 * document sheets and advanced sheets have their answers mapped to IDOK or IDCANCEL.
 */
#include "platform/spooler/driver_ui_calls.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/loader/loader.h"
#include "platform/spooler/driver_files.h"
#include "platform/spooler/spooler.h"
#include "platform/win32/errors.h"
#include "platform/win32/last_error.h"
#include "platform/windows/dialogs.h"

namespace {

// The printer driver's user-interface library, loaded for one call.
class DriverUi {
 public:
  explicit DriverUi(HANDLE printer) {
    const auto path = zk::spooler::PrinterDriverFile(printer, zk::spooler::DriverFileRole::kConfig);
    // A missing configuration path leaves the module null. Export then returns null, and the call
    // fails.
    if (path) module_ = LoadLibraryW(path->c_str());
  }
  ~DriverUi() {
    if (module_ != nullptr) FreeLibrary(module_);
  }
  DriverUi(const DriverUi&) = delete;
  DriverUi& operator=(const DriverUi&) = delete;

  // The export, or null with the last error set.
  template <class Fn>
  Fn Export(const char* name) const {
    if (module_ == nullptr) return nullptr;
    return reinterpret_cast<Fn>(GetProcAddress(module_, name));
  }

 private:
  HMODULE module_ = nullptr;
};

// The common user interface's answer as the caller expects it.
LONG SheetAnswer(LONG answer) {
  // Any negative answer becomes -1. Any answer other than CPSUI_OK counts as cancel.
  if (answer < 0) return -1;
  return answer == CPSUI_OK ? IDOK : IDCANCEL;
}

}  // namespace

LONG DocumentPropertiesW(HWND owner, HANDLE printer, WCHAR* deviceName, DEVMODEW* output, DEVMODEW* input,
                         DWORD mode) {
  const DriverUi ui(printer);
  const auto entry = ui.Export<DrvDocumentPropertiesFn>("DrvDocumentProperties");
  if (entry == nullptr) return -1;
  const LONG answer = entry(owner, printer, deviceName, output, input, mode);
  // Without DM_PROMPT the driver's own answer passes through unchanged, such as the device-mode
  // size for mode 0.
  return (mode & DM_PROMPT) != 0 ? SheetAnswer(answer) : answer;
}

LONG AdvancedDocumentPropertiesW(HWND owner, HANDLE printer, WCHAR* deviceName, DEVMODEW* output, DEVMODEW* input) {
  const DriverUi ui(printer);
  const auto entry = ui.Export<DrvAdvancedDocumentPropertiesFn>("DrvAdvancedDocumentProperties");
  if (entry == nullptr) return -1;
  // This sheet is always shown, so its answer is always mapped.
  return SheetAnswer(entry(owner, printer, deviceName, output, input));
}

BOOL PrinterProperties(HWND owner, HANDLE printer) {
  const DriverUi ui(printer);
  const auto entry = ui.Export<DrvPrinterPropertiesFn>("PrinterProperties");
  if (entry == nullptr) return FALSE;
  return entry(owner, printer);
}
