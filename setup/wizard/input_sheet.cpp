/*
 * Implements the input sheet's button posting, title refresh and beeping message boxes over the
 * WizardSheet window.
 */
#include "setup/wizard/input_sheet.h"

#include "platform/windows/shell_notify.h"
#include "setup/wizard/setup_app.h"

namespace zk::setup {

void InputSheet::SetButtons(int next, int back) {
  if (Window() == nullptr) return;
  // Without a noted page the position is 0: that never matches the last page and never allows
  // Back, so at most Next is posted.
  const std::size_t position = active_ != nullptr ? PositionOf(*active_) : 0;
  LPARAM flags = 0;
  // On the last page Finish replaces Next whatever `next` says.
  if (position == PageCount()) {
    flags = PSWIZB_FINISH;
  } else if (next == 1) {
    flags = PSWIZB_NEXT;
  }
  if (position > 1 && back == 1) flags |= PSWIZB_BACK;
  PostMessageW(Window(), PSM_SETWIZBUTTONS, 0, flags);
}

void InputSheet::ShowTitle() { SetTitle(Title()); }

int InputSheet::MessageBox(int textId, UINT style) {
  const std::u16string text(TheApp().Texts().String(textId));
  // 0xFFFFFFFF asks MessageBeep for the simple beep.
  MessageBeep(0xFFFFFFFF);
  return MessageBoxW(Window(), text.c_str(), Title().c_str(), style);
}

}  // namespace zk::setup
