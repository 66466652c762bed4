/*
 * Turns a control's box and row height into how many rows show, and keeps the first shown row
 * within the content. ClampTop is the bound every other function here ends in, so ScrolledTop and
 * TopShowing never return a top below 0 or past count - shown. ShowTopOnBar then puts that top on
 * the control's own vertical bar, with a page of the shown rows.
 */
#include "platform/windows/controls/content_scroll.h"

#include "platform/windows/pixel_layout.h"
#include "platform/windows/scroll_controls.h"
#include "platform/windows/window_info.h"

#include <algorithm>

namespace zk::windows::controls {
namespace {

// Lines the wheel scrolls for each notch, as the system's setting has it.
constexpr int kWheelLines = 3;

}  // namespace

// Example: a 100-pixel box with an inset of 2 and 16-pixel rows gives (100 - 4) / 16 = 6 rows; a
// box shorter than one row still gives 1.
int ShownRows(HWND window, int rowHeight, int inset) {
  const auto item = ItemOf(window);
  if (!item || rowHeight <= 0) return 1;
  return std::max(1, (PixelBoxOf(*item).cy - 2 * inset) / rowHeight);
}

// With no more rows than shown the upper bound is 0, so the top is 0; with 10 rows and 4 shown the
// top stays in [0, 6].
int ClampTop(int top, int count, int shown) { return std::clamp(top, 0, std::max(0, count - shown)); }

int ScrolledTop(UINT message, WPARAM wParam, int top, int count, int shown) {
  if (message == WM_MOUSEWHEEL) {
    const int delta = static_cast<short>(static_cast<WORD>(wParam >> 16));
    // One notch up (delta +120) moves the top 3 rows up; a delta of 30 gives 90 / 120 = 0 by
    // integer division, so no move.
    return ClampTop(top - delta * kWheelLines / WHEEL_DELTA, count, shown);
  }
  if (message != WM_VSCROLL) return top;
  const int thumb = static_cast<WORD>(wParam >> 16);
  switch (static_cast<WORD>(wParam)) {
    case SB_LINEUP: return ClampTop(top - 1, count, shown);
    case SB_LINEDOWN: return ClampTop(top + 1, count, shown);
    case SB_PAGEUP: return ClampTop(top - shown, count, shown);
    case SB_PAGEDOWN: return ClampTop(top + shown, count, shown);
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: return ClampTop(thumb, count, shown);
    case SB_TOP: return 0;
    // Count is past any valid top, so clamping it lands on the last full page's first row.
    case SB_BOTTOM: return ClampTop(count, count, shown);
    default: return top;
  }
}

int TopShowing(int row, int top, int count, int shown) {
  if (row < 0) return ClampTop(top, count, shown);
  if (row < top) return ClampTop(row, count, shown);
  if (row >= top + shown) return ClampTop(row - shown + 1, count, shown);
  return ClampTop(top, count, shown);
}

void ShowTopOnBar(HWND window, int top, int count, int shown, WhenRowsFit fit) {
  const bool fits = count <= shown;
  if (fit == WhenRowsFit::kHide) {
    // The style says whether the bar shows; change it only when that changes.
    const auto info = Describe(window);
    if (!info) return;
    if (((info->style & WS_VSCROLL) == 0) != fits) ShowScrollBar(window, SB_VERT, fits ? FALSE : TRUE);
    if (fits) return;
  }
  const SCROLLINFO bar{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, std::max(0, count - 1),
                       static_cast<UINT>(shown), top, 0};
  SetScrollInfo(window, SB_VERT, &bar, TRUE);
  if (fit == WhenRowsFit::kDisable) EnableScrollBar(window, SB_VERT, fits ? ESB_DISABLE_BOTH : ESB_ENABLE_BOTH);
}

}  // namespace zk::windows::controls
