// Building blocks of the modal dialogs' templates: the frame with its OK and
// Cancel, and the items they hold.
#pragma once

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
      {ControlClass::kButton, IDOK, u"OK", BS_DEFPUSHBUTTON | WS_TABSTOP, cx - 116, cy - 20, 50, 14},
      {ControlClass::kButton, IDCANCEL, u"Cancel", BS_PUSHBUTTON | WS_TABSTOP, cx - 60, cy - 20, 50, 14},
  };
  return dialog;
}

inline DialogItem PushButton(int id, const char16_t* text, int x, int y, int cx = 50) {
  return {ControlClass::kButton, id, text, BS_PUSHBUTTON | WS_TABSTOP, x, y, cx, 14};
}
inline DialogItem TextLabel(int id, const char16_t* text, int x, int y, int cx) {
  return {ControlClass::kStatic, id, text, SS_LEFT, x, y, cx, 10};
}
inline DialogItem EditField(int id, int x, int y, int cx, DWORD style = 0) {
  return {ControlClass::kEdit, id, u"", ES_AUTOHSCROLL | WS_TABSTOP | style, x, y, cx, 12};
}
inline DialogItem Slider(int id, int x, int y, int cx) {
  return {ControlClass::kTrackbar, id, u"", WS_TABSTOP, x, y, cx, 14};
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
