// Where a drawing may touch the destination.
#pragma once

#include "platform/gdi/objects.h"

#include <span>
#include <vector>

namespace zk::gdi::detail {

// The disjoint parts of `area` within `bounds` (the surface) and the clip
// object (NULL: no clipping).
std::vector<RECTL> DrawRects(const CLIPOBJ* clip, const RECTL& area, const RECTL& bounds);

// The disjoint bands covering the union of the rectangles, top to bottom,
// left to right.
std::vector<RECTL> DisjointUnion(std::span<const RECTL> rects);

}  // namespace zk::gdi::detail
