/*
 * Clears the user's print areas from an ink plane, or hands the plane to the SP-Ink2 mask drawing.
 * Each area that applies to the side becomes a column range and a row range, and each row in it is
 * filled with 0.
 */
#include "driver/graphics/image/print_area.h"

#include "driver/graphics/image/area_clip.h"

namespace zk::image {

using detail::Clip;
using detail::kColumns;
using detail::kRows;

void ClearPrintAreas(const settings::PrintAreaSettings& area, PlaneSpan plane, CardSide side) {
  for (const auto& rect : area.rects) {
    if (!detail::AreaApplies(rect, static_cast<std::int32_t>(side))) continue;
    const std::int64_t x = rect.x;
    const std::int64_t y = rect.y;
    std::int64_t x0 = x, y0 = y, x1 = x + rect.width, y1 = y + rect.height;
    // Any rectInk other than YMCK gets the margin. For example, x=10, y=20, width 100 and height
    // 50 give columns 6..114 and rows 14..76. With x=2 the left edge stops at 0 and the right edge
    // becomes 0+100+8.
    if (rect.rectInk != kRectInkYmck) {
      x0 = x > 4 ? x - 4 : 0;
      y0 = y > 6 ? y - 6 : 0;
      x1 = x0 + rect.width + 8;
      y1 = y0 + rect.height + 12;
    }
    const auto cols = Clip(x0, x1, kColumns);
    const auto rows = Clip(y0, y1, kRows);
    for (std::int64_t row = rows.begin; row < rows.end; ++row) detail::FillRow(plane, row, cols, 0);
  }
}

bool ApplyPrintAreas(const settings::PrintAreaSettings& area, PlaneSpan plane, PrintAreaMode mode,
                     CardSide side) {
  if (plane.empty()) return false;
  if (mode == PrintAreaMode::kClear) {
    ClearPrintAreas(area, plane, side);
  } else {
    // Every mode other than kClear is drawn as the SP-Ink2 mask.
    DrawSpInk2Mask(area, plane, side);
  }
  return true;
}

}  // namespace zk::image
