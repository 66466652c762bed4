// The small marks controls and menus draw in pixels, so that no face needs
// their glyphs: the tick of a checked box or menu item, a close box's cross,
// and the solid arrow heads of drop buttons, spin buttons and a tab strip's
// scroll arrows.
#pragma once

#include "platform/windows/render/canvas.h"

namespace zk::windows {

// A tick filling the box `width` by `height` pixels from (left, top): a
// short stroke down to its knee, a long one up to the top right corner,
// each two pixels thick.
void DrawTick(Canvas& canvas, int left, int top, int width, int height, Colour ink);

// A cross of two diagonal strokes, two pixels thick, filling the square
// `size` pixels wide from (left, top): a close box's mark.
void DrawCross(Canvas& canvas, int left, int top, int size, Colour ink);

enum class ArrowPointing { kUp, kDown, kLeft, kRight };

// An arrow head three pixels deep and six wide, centred on (x, y).
void DrawArrow(Canvas& canvas, int x, int y, ArrowPointing pointing, Colour ink);

}  // namespace zk::windows
