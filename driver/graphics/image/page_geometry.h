// Where a page pixel lands in a plane. Rows of a plane cross the card's short
// edge whatever the orientation: a landscape page maps straight, a portrait
// page is turned a quarter turn anticlockwise.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "driver/graphics/image/planes.h"

namespace zk::image {

enum class PageOrientation : std::uint8_t { kLandscape, kPortrait };

// The side values of the print-area and overlay settings.
enum class CardSide : std::int32_t { kFront = 1, kBack = 2 };

struct PageSize {
  std::int64_t width = 0;
  std::int64_t height = 0;
};

constexpr PageSize PageSizeOf(PageOrientation orientation) {
  constexpr auto kLong = static_cast<std::int64_t>(kPlaneRowBytes);
  constexpr auto kShort = static_cast<std::int64_t>(kPlaneRows);
  return orientation == PageOrientation::kLandscape ? PageSize{kLong, kShort} : PageSize{kShort, kLong};
}

// The plane position of page pixel (x, y), which the caller has already
// checked lies on the page. Hot loops call it with a constant orientation.
constexpr std::size_t PlanePositionOnPage(PageOrientation orientation, std::int64_t x, std::int64_t y) {
  constexpr auto kRow = static_cast<std::int64_t>(kPlaneRowBytes);
  const std::int64_t position = orientation == PageOrientation::kLandscape
                                    ? y * kRow + x
                                    : (static_cast<std::int64_t>(kPlaneRows) - 1 - x) * kRow + y;
  return static_cast<std::size_t>(position);
}

// The plane position of page pixel (x, y); nullopt outside the page.
constexpr std::optional<std::size_t> PagePixelToPlane(PageOrientation orientation, std::int64_t x,
                                                      std::int64_t y) {
  const PageSize page = PageSizeOf(orientation);
  if (x < 0 || y < 0 || x >= page.width || y >= page.height) return std::nullopt;
  return PlanePositionOnPage(orientation, x, y);
}

static_assert(PagePixelToPlane(PageOrientation::kPortrait, 0, 0) == 663 * kPlaneRowBytes);
static_assert(PagePixelToPlane(PageOrientation::kLandscape, 1035, 663) == kPlaneBytes - 1);

}  // namespace zk::image
