// The forms' own measure: places and sizes in twips, fifteen to a pixel of
// the screen whatever a window's font. A dialog unit is its font's and
// stands for no fixed number of twips, so a control a form places in twips
// is placed in pixels, not in dialog units.
#pragma once

#include "platform/windows/dialogs.h"

namespace zk::statmon {

inline constexpr int kTwipsPerPixel = 15;

// Twips to pixels, to the nearest.
constexpr int TwipsToPixels(int twips) {
  return twips >= 0 ? (twips + kTwipsPerPixel / 2) / kTwipsPerPixel
                    : -((-twips + kTwipsPerPixel / 2) / kTwipsPerPixel);
}

// A box in twips: its left and top edges, its width and height.
struct TwipBox {
  int x = 0, y = 0, cx = 0, cy = 0;
};

// Where a form's twip (0, 0) lies in its window's client area, in pixels.
struct TwipOrigin {
  int x = 0, y = 0;
};

// The control of `item` (its class, id, text and style) at `box`: each edge
// at the pixel nearest to it, so boxes that meet in twips meet on screen.
inline DialogItem PlacedInTwips(DialogItem item, const TwipBox& box, const TwipOrigin& origin) {
  const int left = TwipsToPixels(box.x);
  const int top = TwipsToPixels(box.y);
  item.placed = PlacedBox{origin.x + left, origin.y + top, TwipsToPixels(box.x + box.cx) - left,
                          TwipsToPixels(box.y + box.cy) - top};
  return item;
}

}  // namespace zk::statmon
