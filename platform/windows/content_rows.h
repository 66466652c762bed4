// The rows a list box, a combo box's open list and a multi-line edit field
// show their content in, in pixels of the picture: the model counts how
// many of them a control's box holds to scroll its content, the renderer
// draws them there.
#pragma once

#include "platform/windows/dialog_units.h"

namespace zk::windows {

// Above a list's first row, and from one row to the next.
inline constexpr int kListTop = 2;
inline constexpr int kListRow = kLineHeight;
// A combo box's closed box, its list open under it down to its box's end.
inline constexpr int kComboHeight = kLineHeight + 6;
// Above a multi-line field's first line; its lines are its font's.
inline constexpr int kFieldInsetTop = 2;

}  // namespace zk::windows
