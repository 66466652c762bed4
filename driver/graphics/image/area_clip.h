// Rectangles in plane dots, clipped to the plane before anything is written.
#pragma once

#include <algorithm>
#include <cstdint>

#include "driver/graphics/image/planes.h"
#include "driver/settings/devmode_layout.h"

namespace zk::image::detail {

// Half-open [begin, end) after clipping to [0, limit); empty when begin >= end.
struct Span1d {
  std::int64_t begin = 0;
  std::int64_t end = 0;
};

constexpr Span1d Clip(std::int64_t begin, std::int64_t end, std::int64_t limit) {
  return {std::clamp<std::int64_t>(begin, 0, limit), std::clamp<std::int64_t>(end, 0, limit)};
}

inline constexpr auto kColumns = static_cast<std::int64_t>(kPlaneRowBytes);
inline constexpr auto kRows = static_cast<std::int64_t>(kPlaneRows);

// Fills columns [cols.begin, cols.end) of `row`, within the plane's length.
inline void FillRow(PlaneSpan plane, std::int64_t row, Span1d cols, std::uint8_t value) {
  if (row < 0 || row >= kRows || cols.begin >= cols.end) return;
  const auto first = static_cast<std::size_t>(row * kColumns + cols.begin);
  if (first >= plane.size()) return;
  const std::size_t count = std::min(static_cast<std::size_t>(cols.end - cols.begin), plane.size() - first);
  std::fill_n(plane.begin() + static_cast<std::ptrdiff_t>(first), count, value);
}

inline bool AreaApplies(const settings::PrintAreaRect& rect, std::int32_t side) {
  return rect.rectValid == 1 && rect.rectSide == side;
}

}  // namespace zk::image::detail
