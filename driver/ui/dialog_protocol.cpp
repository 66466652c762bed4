#include "driver/ui/dialog_protocol.h"

namespace zk::ui {

INT_PTR RunDialogProtocol(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, const DialogSteps& steps) {
  if (message == WM_INITDIALOG) {
    auto* context = reinterpret_cast<SheetContext*>(lParam);
    if (!CheckSheetContext(context)) return TRUE;
    SetDialogData(dialog, reinterpret_cast<LONG_PTR>(context));
    if (steps.fill != nullptr) steps.fill(dialog, *context);
    ApplyPermission(dialog, *context, steps.help);
    return TRUE;
  }
  // Kept as a page keeps it: none before WM_INITDIALOG or after a failed check.
  SheetContext* context = PageContext(dialog);
  if (context == nullptr) {
    // Without a context there is nothing to edit: the dialog can only go.
    if (message == WM_COMMAND && (CommandId(wParam) == IDOK || CommandId(wParam) == IDCANCEL)) {
      EndDialog(dialog, IDCANCEL);
      return TRUE;
    }
    return FALSE;
  }
  if (HandleHelp(dialog, message, wParam, lParam, *context, steps.help)) return TRUE;
  if (message == WM_COMMAND) {
    const int id = CommandId(wParam);
    if (id == IDOK) {
      if (steps.ok != nullptr && !steps.ok(dialog, *context)) return TRUE;
      NotifyDialogChanged(dialog);
      EndDialog(dialog, IDOK);
      return TRUE;
    }
    if (id == IDCANCEL) {
      EndDialog(dialog, IDCANCEL);
      return TRUE;
    }
    return steps.command != nullptr ? steps.command(dialog, *context, id, CommandCode(wParam)) : FALSE;
  }
  return steps.other != nullptr ? steps.other(dialog, *context, message, wParam, lParam) : FALSE;
}

}  // namespace zk::ui
