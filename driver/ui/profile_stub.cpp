// Until the profile file is built: both buttons tell the user the file could
// not be opened, and change nothing.
#include "driver/ui/profile.h"

#include "driver/ui/string_table.h"

namespace zk::ui {

int SaveProfile(HWND page, SheetContext& context) {
  ShowMessage(page, context.printerName, kMsgCannotCreate);
  return 0;
}

int LoadProfile(HWND page, SheetContext& context) {
  ShowMessage(page, context.printerName, kMsgInvalidFile);
  return 0;
}

}  // namespace zk::ui
