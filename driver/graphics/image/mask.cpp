/*
 * Draws the SpInk2 mask for each print-area rectangle of this side. Each rectangle gets a band
 * that starts 8 rows above its top, with its first 5 rows at energy e1 and the rest ramping from
 * e2 towards e3.
 */
#include "driver/graphics/image/area_clip.h"
#include "driver/graphics/image/print_area.h"

namespace zk::image {

using detail::Clip;
using detail::kColumns;
using detail::kRows;

void DrawSpInk2Mask(const settings::PrintAreaSettings& area, PlaneSpan mask, CardSide side) {
  constexpr std::int64_t kLeadRows = 8;   // the mask starts this far above the area
  constexpr std::int64_t kFirstRows = 5;  // rows of the first energy
  const std::int64_t e1 = area.levelA1[0];
  const std::int64_t e2 = area.levelA1[1];
  const std::int64_t e3 = area.levelA1[2];
  for (const auto& rect : area.rects) {
    if (!detail::AreaApplies(rect, static_cast<std::int32_t>(side)) || rect.rectInk != kRectInkSpInk2) {
      continue;
    }
    const std::int64_t x = rect.x;
    const std::int64_t y = rect.y;
    // The lead is clamped so the band never starts above row 0; y1 is clipped to kRows.
    const std::int64_t y0 = y > kLeadRows ? y - kLeadRows : 0;
    const std::int64_t y1 = std::min<std::int64_t>(y0 + rect.height, kRows);
    const auto cols = Clip(x, x + rect.width, kColumns);
    for (std::int64_t row = y0; row < y0 + kFirstRows; ++row) {
      detail::FillRow(mask, row, cols, static_cast<std::uint8_t>(e1));
    }
    const std::int64_t rampRows = y1 - y0 - kFirstRows;
    for (std::int64_t row = y0 + kFirstRows; row < y1; ++row) {
      // With e2=200, e3=100 and 25 rows, rampRows is 20; ramp row 10 gives 200 - 100*10/20 = 150.
      // The max keeps the level from going below e3.
      const std::int64_t level = std::max(e2 - (e2 - e3) * (row - y0 - kFirstRows) / rampRows, e3);
      detail::FillRow(mask, row, cols, static_cast<std::uint8_t>(level));
    }
  }
}

}  // namespace zk::image
