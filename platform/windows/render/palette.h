// The colours every picture of the renderer shares, so that a dialog, its
// menus, lists and icons look of one piece.
#pragma once

#include "platform/windows/render/canvas.h"

namespace zk::windows::palette {

inline constexpr Colour kFace = Rgb(240, 240, 240);
inline constexpr Colour kFrame = Rgb(100, 100, 100);
inline constexpr Colour kTitleBar = Rgb(0, 84, 153);
inline constexpr Colour kText = Rgb(0, 0, 0);
inline constexpr Colour kGreyText = Rgb(160, 160, 160);
inline constexpr Colour kWhite = Rgb(255, 255, 255);
// The dark side of a sunken edge (its light side is white).
inline constexpr Colour kShadow = Rgb(160, 160, 160);
// A selected row or item, and the default button's border.
inline constexpr Colour kHighlight = Rgb(0, 120, 215);

}  // namespace zk::windows::palette
