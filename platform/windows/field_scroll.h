// What a one-line field shows of its text (an edit field with
// ES_AUTOHSCROLL, a combo box's own field): its text from a first
// character, scrolled sideways so that the caret is always in view. One
// rule for the model that keeps the first character (and answers
// EM_GETFIRSTVISIBLELINE with it), the renderer that draws from it and the
// pointer that hits a character.
#pragma once

#include "platform/windows/messages.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>

namespace zk::windows {

// How many pixels a piece of a field's text takes as drawn.
using PieceWidth = std::function<int(std::u16string_view piece)>;

// The first character of `text` to show in a room `room` pixels wide with
// the caret before character `caret`, `first` shown until now: `first`
// while the caret (a pixel wide) lies in view; once it leaves, the text scrolls to
// bring it a third of the room in from the side it left by, but to the left
// never before the first character and to the right no further than the
// text's end coming in (its end, caret and all, shows: no room is left empty
// after it). Never inside a surrogate pair.
std::size_t FirstShown(std::u16string_view text, std::size_t first, std::size_t caret, int room,
                       const PieceWidth& width);

// What the model needs of the renderer to scroll a field it owns: the
// room its text shows in and the width of a piece of it in its font.
struct FieldMeasure {
  int room = 0;
  PieceWidth width;
};
using MeasureField = std::optional<FieldMeasure> (*)(HWND field);
// Given by the renderer's library at start; without it no field scrolls.
void UseFieldMeasure(MeasureField measure);
std::optional<FieldMeasure> MeasureFieldText(HWND field);

}  // namespace zk::windows
