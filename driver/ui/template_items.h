// The pieces the module's page and dialog templates are made of (their
// frames are in dialog_items.h): buttons of any kind, labels of any height,
// edits, and the read-only edits that show a value; and the push buttons,
// typed-in edits and sliders of the usual size.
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

inline DialogItem PushButton(int id, const char16_t* text, int x, int y, int cx = 50) {
  return Button(id, text, kPush, x, y, cx, 14);
}
inline DialogItem EditField(int id, int x, int y, int cx, DWORD style = 0) {
  return Edit(id, ES_AUTOHSCROLL | WS_TABSTOP | style, x, y, cx);
}
// With ticks along its lower edge, as often as its dialog sets them.
inline DialogItem Slider(int id, int x, int y, int cx) {
  return {ControlClass::kTrackbar, id, u"", TBS_AUTOTICKS | WS_TABSTOP, x, y, cx, 14};
}

}  // namespace zk::ui
