/*
 * Draws a top-level dialog off screen, then blackens the caret of each focused control in each
 * shown part, clipped to the picture. A control counts only when its part has a layout and a view,
 * its id is in that layout, and CaretRect yields a rectangle.
 */
#include "tests/platform/desktop/shown_picture.h"

#include "platform/windows/ui_driver.h"

#include <algorithm>

namespace zk::test {

std::optional<windows::RenderedWindow> ShownPicture(HWND dialog) {
  auto drawn = windows::RenderDialog(dialog);
  if (!drawn) return std::nullopt;
  for (const auto& [part, origin] : windows::ShownParts(dialog)) {
    const auto layout = windows::LayoutOf(part);
    const auto view = windows::driver::ViewOf(part);
    if (!layout || !view) continue;
    for (const auto& control : view->controls) {
      const auto item = std::find_if(layout->items.begin(), layout->items.end(),
                                     [&](const DialogItem& i) { return i.id == control.id; });
      if (!control.focused || item == layout->items.end()) continue;
      const auto caret = windows::CaretRect(dialog, control, *item, origin);
      if (!caret) continue;
      // A black bar, as the host paints it over the picture.
      for (int y = std::max(caret->top, 0); y < std::min(caret->bottom, static_cast<int>(drawn->height)); ++y) {
        for (int x = std::max(caret->left, 0); x < std::min(caret->right, static_cast<int>(drawn->width)); ++x) {
          // Three bytes per pixel, row after row: in a 100-wide picture, (5, 2) starts at (2 * 100
          // + 5) * 3 = 615.
          const auto at = (static_cast<std::size_t>(y) * drawn->width + static_cast<std::size_t>(x)) * 3;
          drawn->rgb[at] = drawn->rgb[at + 1] = drawn->rgb[at + 2] = 0;
        }
      }
    }
  }
  return drawn;
}

}  // namespace zk::test
