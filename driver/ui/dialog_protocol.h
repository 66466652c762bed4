// What every modal sub-dialog of the sheet does alike: the sheet context
// from its creation parameter, help, the controls a user without permission
// may not use, OK that writes the working record and tells the sheet, and
// Cancel that writes nothing.
#pragma once

#include <span>

#include "driver/ui/area_rules.h"
#include "driver/ui/page_protocol.h"
#include "driver/ui/sheet_context.h"

namespace zk::ui {

struct DialogSteps {
  std::span<const HelpPair> help;
  void (*fill)(HWND dialog, SheetContext& context) = nullptr;  // WM_INITDIALOG
  // OK: writes the record and answers true, or shows the refusal and answers
  // false to keep the dialog open with the record as it was.
  bool (*ok)(HWND dialog, SheetContext& context) = nullptr;
  INT_PTR (*command)(HWND dialog, SheetContext& context, int id, WORD code) = nullptr;
  // Any other message (scrolls, owner drawing, notifications).
  INT_PTR (*other)(HWND dialog, SheetContext& context, UINT message, WPARAM wParam, LPARAM lParam) = nullptr;
};

// The dialog's context, none before WM_INITDIALOG or once it fails its check.
SheetContext* DialogContext(HWND dialog);

// A refused input: its message, the focus on its control, the dialog kept.
void Refuse(HWND dialog, const SheetContext& context, const Refusal& refusal);

INT_PTR RunDialogProtocol(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, const DialogSteps& steps);

}  // namespace zk::ui
