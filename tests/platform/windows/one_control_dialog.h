// A dialog of the model holding one control, made from a template item, for
// the tests of how a control acts and looks.
#pragma once

#include "platform/windows/dialogs.h"

namespace zk::test {

class OneControlDialog {
 public:
  OneControlDialog(const DialogItem& item, int cx, int cy) {
    form_.caption = u"Control";
    form_.fontFace = u"Arial";
    form_.pointSize = 9;
    form_.cx = cx;
    form_.cy = cy;
    form_.items = {item};
    dialog_ = CreateDialogIndirectParamW(nullptr, &form_, nullptr, &Plain, 0);
  }
  ~OneControlDialog() { DestroyWindow(dialog_); }
  OneControlDialog(const OneControlDialog&) = delete;
  OneControlDialog& operator=(const OneControlDialog&) = delete;

  HWND Dialog() const { return dialog_; }
  HWND Control() const { return GetDlgItem(dialog_, form_.items[0].id); }

 private:
  static INT_PTR Plain(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG ? TRUE : FALSE; }

  DialogTemplate form_;
  HWND dialog_ = nullptr;
};

}  // namespace zk::test
