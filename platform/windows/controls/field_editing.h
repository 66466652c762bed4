// The editing of a text field: the caret and the selection kept per window
// over the window's text, typing that replaces the selection within the
// field's limit, and the caret keys (Shift growing the selection from its
// anchor). Edit fields (edit.cpp) do theirs with it, and a combo box's own
// field (CBS_DROPDOWN, CBS_SIMPLE) with the same code: what its parent hears
// is the combo box's (CBN_EDITCHANGE), its other behaviour a one-line edit
// field's.
#pragma once

#include "platform/windows/messages.h"

#include <cstddef>
#include <string>
#include <utility>

namespace zk::windows::controls {

// The user types character `c` (Backspace: VK_BACK; Enter: '\r').
void TypeIntoField(HWND field, WCHAR c);
// The user presses `key` with `modifiers` (kShiftHeld, kControlHeld): the
// caret keys move the caret or grow the selection; whether the key was one.
bool MoveInField(HWND field, WPARAM key, LPARAM modifiers);
// The user clicks into the field before character `at`: it takes the
// focus, the caret goes there, nothing selected.
void PlaceFieldCaret(HWND field, std::size_t at);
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

}  // namespace zk::windows::controls
