// The editing of a text field: the caret and the selection kept per window
// over the window's text, typing that replaces the selection within the
// field's limit, the caret keys (Shift growing the selection from its
// anchor), the deleting keys, clicks, the clipboard, and the first
// character a one-line field shows. Edit fields (edit.cpp) do theirs with
// it, and a combo box's own field (CBS_DROPDOWN, CBS_SIMPLE) with the same
// code: what its parent hears is the combo box's (CBN_EDITCHANGE), its
// other behaviour a one-line edit field's with ES_AUTOHSCROLL.
#pragma once

#include "platform/windows/dialogs.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

namespace zk::windows::controls {

// The user types character `c` (WM_CHAR): Enter is '\r'; the control
// characters the keyboard makes of the editing keys edit (Backspace 0x08,
// Ctrl+Backspace 0x7F, Ctrl+A 0x01, Ctrl+C 0x03, Ctrl+V 0x16, Ctrl+X 0x18).
void TypeIntoField(HWND field, WCHAR c);
// The user types `keys` one after the other into the field, which takes
// the focus first (kUserType): each as WM_CHAR, a surrogate pair whole.
void TypeKeysIntoField(HWND field, std::u16string_view keys);
// The user presses `key` with `modifiers` (kShiftHeld, kControlHeld): the
// caret keys move the caret or grow the selection, Backspace and Delete
// delete, Shift+Delete cuts, Ctrl+Insert copies, Shift+Insert pastes;
// whether the key was one of them.
bool KeyInField(HWND field, WPARAM key, LPARAM modifiers);
// The user clicks into the field before character `at` (kUserCaret): it
// takes the focus and the click goes as `click` says (a drag held past an
// edge runs on by the field's timer).
void ClickInField(HWND field, std::size_t at, FieldClick click);
// WM_TIMER on the field: a drag held past its edge steps on (the caret a
// character further, the selection with it); false for another timer.
bool FieldTimer(HWND field, WPARAM id);
// The field loses the keyboard: a drag held past its edge stops.
void EndFieldDrag(HWND field);
// Replaces the selection with `text` (EM_REPLACESEL), within the limit when
// `honourLimit`; whether anything changed.
bool ReplaceInField(HWND field, std::u16string text, bool honourLimit);
// WM_CUT, WM_COPY, WM_PASTE or WM_CLEAR: the selection to the clipboard
// (never from a password field), the clipboard's text over the selection
// (its first line only in a one-line field) within the limit, or the
// selection deleted; a read-only field changes not.
LRESULT FieldClipboard(HWND field, UINT message);
// The user replaces the whole text at once, cut to the limit, as a paste
// over all of it; false for a field the user cannot change.
bool PasteIntoField(HWND field, std::u16string text);
// Selects from `start` to `end` as EM_SETSEL does (a start below 0 clears
// the selection at the end, an end below 0 runs to the text's end).
void SelectInField(HWND field, LONG_PTR start, LONG_PTR end);
// The selection (start, end), each kept in the text.
std::pair<std::size_t, std::size_t> FieldSelection(HWND field);
// EM_GETSEL's answer: the selection's start and end written where `start`
// and `end` point (when not 0), and both in one result, the end in the high
// word.
LRESULT AnswerFieldSelection(HWND field, WPARAM start, LPARAM end);
// What the user may type at most; 0 for no limit.
void LimitField(HWND field, std::size_t limit);
// Drops what was kept of a destroyed field.
void ForgetField(HWND field);

// The user changed the text of combo box `combo`'s own field: its open list
// follows it (combo_box.cpp).
void FollowComboField(HWND combo);

}  // namespace zk::windows::controls
