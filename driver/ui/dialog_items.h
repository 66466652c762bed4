// The frames of the module's pages and modal dialogs (the modal ones with
// their OK and Cancel), and the list with its buttons the dialogs share. The
// items themselves are template_items.h's.
#pragma once

#include "driver/ui/template_items.h"
#include "platform/windows/controls.h"
#include "platform/windows/dialogs.h"

#include <vector>

namespace zk::ui {

// An empty page or dialog of `cx` by `cy` dialog units in the module's face.
inline DialogTemplate DialogFrame(const char16_t* caption, int cx, int cy) {
  DialogTemplate dialog;
  dialog.caption = caption;
  dialog.fontFace = u"Arial";
  dialog.pointSize = 8;
  dialog.cx = cx;
  dialog.cy = cy;
  return dialog;
}

// A modal dialog with OK and Cancel at its bottom right, OK the default.
inline DialogTemplate ModalDialogFrame(const char16_t* caption, int cx, int cy) {
  DialogTemplate dialog = DialogFrame(caption, cx, cy);
  dialog.items = {
      Button(IDOK, u"OK", BS_DEFPUSHBUTTON | WS_TABSTOP, cx - 116, cy - 20, 50, 14),
      PushButton(IDCANCEL, u"Cancel", cx - 60, cy - 20),
  };
  return dialog;
}

// A report list at the top left, single selection, with its Add, Delete and
// Delete All buttons beside it.
inline std::vector<DialogItem> ListWithButtons(int list, int height, int add, int remove, int removeAll) {
  return {{ControlClass::kListView, list, u"", LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_TABSTOP, 7, 7, 214,
           height},
          PushButton(add, u"Add", 230, 7),
          PushButton(remove, u"Delete", 230, 25),
          PushButton(removeAll, u"Delete All", 230, 43)};
}

}  // namespace zk::ui
