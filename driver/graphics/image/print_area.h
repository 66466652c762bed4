// The user's print areas: cleared in the ink planes, and drawn as SP-Ink2
// energies into the mask plane. Every area is clipped to the plane: nothing
// is written left of a row's first column, past its last, below the last row
// or beyond the plane's length.
#pragma once

#include <cstdint>

#include "driver/graphics/image/page_geometry.h"
#include "driver/graphics/image/planes.h"
#include "driver/settings/devmode_layout.h"

namespace zk::image {

enum class PrintAreaMode : std::uint8_t { kClear = 0, kMask = 1 };

// The rectInk values.
inline constexpr LONG kRectInkSpInk2 = 1;
inline constexpr LONG kRectInkYmck = 2;

// Clears the side's valid areas: a YMCK area exactly, an SP-Ink2 area with a
// margin of four columns and six rows (whose right and bottom edges the
// margin shifts too).
void ClearPrintAreas(const settings::PrintAreaSettings& area, PlaneSpan plane, CardSide side);

// Draws the side's valid SP-Ink2 areas into the mask plane: five rows of the
// first energy from eight rows above the area, then a ramp from the second
// energy down to the third.
void DrawSpInk2Mask(const settings::PrintAreaSettings& area, PlaneSpan mask, CardSide side);

// Either of the two; false, and nothing done, for an empty plane.
bool ApplyPrintAreas(const settings::PrintAreaSettings& area, PlaneSpan plane, PrintAreaMode mode,
                     CardSide side);

}  // namespace zk::image
