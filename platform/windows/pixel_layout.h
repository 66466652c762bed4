// Where a dialog and its controls lie in pixels, as the renderer draws them
// and the model measures them (GetWindowRect, the rows a list shows): from
// the template's dialog units, or from where MoveWindow put them.
#pragma once

#include "platform/windows/content_rows.h"
#include "platform/windows/dialogs.h"

namespace zk::windows {

// A dialog's frame around its client area, and its title bar.
inline constexpr int kFrameBorder = 3;
inline constexpr int kTitleHeight = 22;

// Dialog units across to pixels: 4 units to an average character.
constexpr int PixelsAcross(int dialogUnits) { return dialogUnits * kCharWidth / 4; }

// A control's box in its dialog's client area.
inline PlacedBox PixelBoxOf(const DialogItem& item) {
  if (item.placed) return *item.placed;
  return {PixelsAcross(item.x), PixelsDown(item.y), PixelsAcross(item.cx), PixelsDown(item.cy)};
}

// A dialog's client area: x, y its place in the dialog it lies in (a
// page's), cx, cy its size.
inline PlacedBox ClientBoxOf(const DialogLayout& layout) {
  if (layout.placed) return *layout.placed;
  return {PixelsAcross(layout.x), PixelsDown(layout.y), PixelsAcross(layout.cx), PixelsDown(layout.cy)};
}

}  // namespace zk::windows
