// The printer profile file behind the Setup page's "Load ..." and "Save ..."
// buttons: 1 when the file was loaded or written, 0 otherwise (the user
// cancelled, or the file could not be opened, was refused or not written;
// the user has been told).
#pragma once

#include "driver/ui/sheet_context.h"

namespace zk::ui {

int SaveProfile(HWND page, SheetContext& context);
int LoadProfile(HWND page, SheetContext& context);

}  // namespace zk::ui
