#include "tools/zkprinters/driver_ui_hook.h"

#include "platform/win32/errors.h"
#include "platform/win32/last_error.h"

namespace zk::printers {

bool DriverUiAvailable() { return false; }

BOOL ShowDriverSheet(HWND, std::u16string_view, DriverSheet) {
  SetLastError(ERROR_NOT_SUPPORTED);
  return FALSE;
}

}  // namespace zk::printers
