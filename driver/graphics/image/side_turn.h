// Whether a card side's planes go to the printer turned by 180 degrees. The
// side's own setting turns it, except on the back of a landscape card, where
// the turn is the default and the setting takes it away. Panel composition
// applies the rule; tools that show a side as printed undo it.
#pragma once

#include <cstdint>

#include "driver/graphics/image/page_geometry.h"

namespace zk::image {

// rotate180 is the side's setting as stored (1 = turn).
constexpr bool SidePlanesTurned(PageOrientation orientation, CardSide side, std::uint32_t rotate180) {
  if (orientation == PageOrientation::kLandscape && side == CardSide::kBack) return rotate180 == 0;
  return rotate180 == 1;
}

static_assert(!SidePlanesTurned(PageOrientation::kLandscape, CardSide::kFront, 0));
static_assert(SidePlanesTurned(PageOrientation::kLandscape, CardSide::kBack, 0));
static_assert(!SidePlanesTurned(PageOrientation::kLandscape, CardSide::kBack, 1));
static_assert(!SidePlanesTurned(PageOrientation::kPortrait, CardSide::kBack, 0));

}  // namespace zk::image
