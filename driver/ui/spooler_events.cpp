// The spooler's event and printability entry points.
#include <string_view>

#include "driver/settings/model_tables.h"
#include "driver/settings/printer_name.h"
#include "driver/ui/tray_cards.h"
#include "driver/ui/ui_exports.h"
#include "platform/win32/errors.h"
#include "platform/win32/last_error.h"

BOOL DrvPrinterEvent(WCHAR* printerName, INT event, DWORD /*flags*/, LONG_PTR lParam) {
  // An event outside the range from add-connection to configuration-change is rejected as an
  // invalid parameter.
  if (event < PRINTER_EVENT_ADD_CONNECTION || event > PRINTER_EVENT_CONFIGURATION_CHANGE) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  try {
    const auto name = zk::settings::PrinterNameArg(printerName);
    // Only initialization, and a configuration change that carries a non-zero lParam, do any work;
    // every other event in range just returns TRUE.
    if (event == PRINTER_EVENT_INITIALIZE) {
      zk::ui::InitializePrinterData(name);
    } else if (event == PRINTER_EVENT_CONFIGURATION_CHANGE && lParam != 0) {
      zk::ui::OnConfigurationChange(name, reinterpret_cast<const WCHAR*>(lParam));
    }
  } catch (...) {  // nothing may leave an export; a step that failed is skipped
  }
  // TRUE is returned even when the work threw.
  return TRUE;
}

// All document events are unsupported.
INT DrvDocumentEvent(HANDLE, void*, INT, ULONG, void*, ULONG, void*) { return DOCUMENTEVENT_UNSUPPORTED; }

BOOL DevQueryPrint(HANDLE, DEVMODEW*, DWORD* resourceId) {
  // Every job is reported printable, with no message resource.
  if (resourceId != nullptr) *resourceId = 0;
  return TRUE;
}

BOOL DevQueryPrintEx(DEVQUERYPRINT_INFO*) { return TRUE; }

BOOL DrvQueryColorProfile(HANDLE, DEVMODEW*, ULONG, void*, ULONG*, DWORD*) {
  return zk::settings::ColorProfileNotSupported();
}

BOOL DrvUpgradePrinter(DWORD level, BYTE* upgradeInfo) {
  // Accepts only levels 1 and 2 with a non-null info pointer, and does nothing else.
  if (upgradeInfo == nullptr || (level != 1 && level != 2)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return TRUE;
}
