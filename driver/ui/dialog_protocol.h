// What every modal dialog of the sheet does alike: it keeps the sheet
// context it was created with, answers help, locks its controls for a user
// without permission, and ends with OK only once its values are taken.
#pragma once

#include <span>

#include "driver/ui/page_protocol.h"

namespace zk::ui {

// What a dialog does at each step; absent steps do nothing.
struct DialogSteps {
  std::span<const HelpPair> help;
  void (*fill)(HWND dialog, SheetContext& context) = nullptr;  // WM_INITDIALOG
  // OK: false when an input was refused (the dialog stays open).
  bool (*ok)(HWND dialog, SheetContext& context) = nullptr;
  INT_PTR (*command)(HWND dialog, SheetContext& context, int id, WORD code) = nullptr;
  // Any other message (scrolls, notifications, drawing).
  INT_PTR (*other)(HWND dialog, SheetContext& context, UINT message, WPARAM wParam, LPARAM lParam) = nullptr;
};

INT_PTR RunDialogProtocol(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, const DialogSteps& steps);

}  // namespace zk::ui
