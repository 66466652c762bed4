// The rows a list box and a multi-line edit field show their content in,
// in pixels of the picture: the model counts how many of them a control's
// box holds to scroll its content, the renderer draws them there.
#pragma once

#include "platform/windows/render/canvas.h"

namespace zk::windows {

// Above a list's first row, and from one row to the next.
inline constexpr int kListTop = 2;
inline constexpr int kListRow = kLineHeight + 1;
// Above a multi-line field's first line, and from one line to the next.
inline constexpr int kFieldInsetTop = 2;
inline constexpr int kFieldLine = kLineHeight + 1;

// Dialog units down to pixels: 8 units to a line.
constexpr int PixelsDown(int dialogUnits) { return dialogUnits * kLineHeight / 8; }

}  // namespace zk::windows
