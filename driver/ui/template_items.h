// The pieces the module's page and dialog templates are made of, in dialog
// units.
#pragma once

#include "platform/windows/dialogs.h"

namespace zk::ui {

inline constexpr DWORD kCheck = BS_AUTOCHECKBOX | WS_TABSTOP;
inline constexpr DWORD kRadio = BS_AUTORADIOBUTTON;
inline constexpr DWORD kCombo = CBS_DROPDOWNLIST | WS_TABSTOP;
inline constexpr DWORD kPush = BS_PUSHBUTTON | WS_TABSTOP;
inline constexpr DWORD kShownValue = ES_READONLY;

inline DialogItem Button(int id, const char16_t* text, DWORD style, int x, int y, int cx, int cy = 12) {
  return {ControlClass::kButton, id, text, style, x, y, cx, cy};
}
inline DialogItem Label(int id, const char16_t* text, int x, int y, int cx, int cy = 10) {
  return {ControlClass::kStatic, id, text, 0, x, y, cx, cy};
}
inline DialogItem Edit(int id, DWORD style, int x, int y, int cx, int cy = 12) {
  return {ControlClass::kEdit, id, u"", style, x, y, cx, cy};
}

// A modal dialog of the sheet with its OK and Cancel at the bottom right.
inline DialogTemplate ModalDialog(const char16_t* caption, int cx, int cy) {
  DialogTemplate dialog;
  dialog.caption = caption;
  dialog.fontFace = u"Arial";
  dialog.pointSize = 8;
  dialog.style |= DS_SETFONT | WS_VISIBLE;
  dialog.cx = cx;
  dialog.cy = cy;
  return dialog;
}
inline void AddOkCancel(DialogTemplate& dialog) {
  dialog.items.push_back(Button(IDOK, u"OK", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, dialog.cx - 114, dialog.cy - 20, 50, 14));
  dialog.items.push_back(Button(IDCANCEL, u"Cancel", kPush, dialog.cx - 58, dialog.cy - 20, 50, 14));
}

}  // namespace zk::ui
