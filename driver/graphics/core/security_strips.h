// The strip transform that makes the security plane from the black plane:
// within bands of 60 dots, every run of inked lines is added mirrored, and
// then with the two halves of its first 4q lines swapped.
#pragma once

#include "driver/graphics/image/page_geometry.h"
#include "driver/graphics/image/planes.h"

namespace zk::graphics {

inline constexpr std::size_t kSecurityStripWidth = 60;

// `black` (a copy of the black plane) and `out` are whole planes; both hold
// the result afterwards. Portrait strips are bands of rows and runs are runs
// of columns; landscape strips are bands of columns and runs are runs of
// rows. Nothing happens unless both are one plane long.
void TransformSecurityStrips(image::PlaneSpan black, image::PlaneSpan out, image::PageOrientation orientation);

// The same on one plane, in place.
void TransformSecurityStripsInPlace(image::PlaneSpan plane, image::PageOrientation orientation);

}  // namespace zk::graphics
