#include "platform/windows/render/menu_render.h"

#include "platform/windows/access_keys.h"

#include "platform/windows/render/canvas.h"
#include "platform/windows/render/marks.h"
#include "platform/windows/render/palette.h"

#include <algorithm>

namespace zk::windows {
namespace {

using namespace palette;
constexpr Colour kMenuFace = Rgb(242, 242, 242);
constexpr Colour kRule = Rgb(200, 200, 200);
// The tick column left of the texts.
constexpr int kTickColumn = 24;
// From a line's top to its access key's underline, just below the letters.
constexpr int kUnderlineDrop = kLineHeight - 2;

int RowHeight(const MenuItemView& item) { return item.separator ? kMenuSeparatorHeight : kMenuItemHeight; }

// The item's text on one line, bold for the default item, its access mark
// not drawn but its letter underlined ("&&" an "&").
void DrawItemText(Canvas& canvas, const MenuItemView& item, int left, int top, int right, int bottom, Colour ink) {
  const std::u16string shown = WithoutAccessMark(item.text);
  canvas.Line(shown, left, top, right, bottom, ink, item.isDefault);
  const auto mark = AccessMarkAt(item.text);
  if (!mark || *mark >= shown.size()) return;
  const std::u16string_view text = shown;
  const int from = left + canvas.Width(text.substr(0, *mark), item.isDefault);
  const int to = std::min(right, left + canvas.Width(text.substr(0, *mark + 1), item.isDefault));
  const int under = top + kUnderlineDrop;
  if (from < to && under < bottom) canvas.Fill(from, under, to, under + 1, ink);
}

}  // namespace

std::optional<RenderedWindow> RenderMenu(const MenuView& menu, int highlighted) {
  const int width = menu.rect.right - menu.rect.left, height = menu.rect.bottom - menu.rect.top;
  if (width <= 0 || height <= 0) return std::nullopt;
  Canvas canvas(width, height, u"Arial", 9);
  if (!canvas.Ready()) return std::nullopt;
  canvas.Fill(0, 0, width, height, kMenuFace);
  canvas.Box(0, 0, width, height, kFrame);
  int top = kMenuMargin;
  for (std::size_t i = 0; i < menu.items.size(); ++i) {
    const auto& item = menu.items[i];
    const int bottom = top + RowHeight(item);
    if (item.separator) {
      canvas.Fill(kTickColumn, (top + bottom) / 2, width - 4, (top + bottom) / 2 + 1, kRule);
    } else {
      // A greyed item the keys reach lights too, its text grey on the
      // highlight.
      const bool lit = static_cast<int>(i) == highlighted;
      if (lit) canvas.Fill(kMenuMargin, top, width - kMenuMargin, bottom, kHighlight);
      const Colour ink = !item.enabled ? kGreyText : lit ? kWhite : kText;
      if (item.checked) DrawTick(canvas, 8, top + (kMenuItemHeight - 12) / 2, 10, 8, ink);
      DrawItemText(canvas, item, kTickColumn + 4, top + (kMenuItemHeight - kLineHeight) / 2, width - 4, bottom, ink);
    }
    top = bottom;
  }
  return RenderedWindow{static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), canvas.Pixels()};
}

int MenuItemAt(const MenuView& menu, int y) {
  int top = kMenuMargin;
  for (std::size_t i = 0; i < menu.items.size(); ++i) {
    const int bottom = top + RowHeight(menu.items[i]);
    if (y >= top && y < bottom) return static_cast<int>(i);
    top = bottom;
  }
  return -1;
}

}  // namespace zk::windows
