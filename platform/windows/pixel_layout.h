// Where a dialog and its controls lie in pixels, as the renderer draws them
// and the model measures them (GetWindowRect, the rows a list shows): from
// the template's dialog units in the units of the dialog's font, or from
// where MoveWindow put them.
#pragma once

#include "platform/windows/dialogs.h"

namespace zk::windows {

// A dialog's frame around its client area, and its title bar.
inline constexpr int kFrameBorder = 3;
inline constexpr int kTitleHeight = 22;

// A template's item in pixels of a dialog with these units.
inline PlacedBox PixelBoxOf(const DialogItem& item, const DialogUnits& units) {
  return {PixelsAcross(item.x, units), PixelsDown(item.y, units), PixelsAcross(item.cx, units),
          PixelsDown(item.cy, units)};
}

// A control's box in its dialog's client area: an item of a dialog's
// layout (a template's item alone lies in the default units).
inline PlacedBox PixelBoxOf(const DialogItem& item) {
  if (item.placed) return *item.placed;
  return PixelBoxOf(item, DialogUnits{});
}

// A dialog's client area: x, y its place in the dialog it lies in (a
// page's), cx, cy its size.
inline PlacedBox ClientBoxOf(const DialogLayout& layout) {
  if (layout.placed) return *layout.placed;
  const DialogUnits& u = layout.units;
  return {PixelsAcross(layout.x, u), PixelsDown(layout.y, u), PixelsAcross(layout.cx, u), PixelsDown(layout.cy, u)};
}

}  // namespace zk::windows
