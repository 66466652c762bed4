// The 180-degree turn of a plane.
#pragma once

#include "driver/graphics/image/planes.h"

namespace zk::image {

// Reverses the plane's bytes (first <-> last); false for an empty plane.
bool TurnPlane180(PlaneSpan plane);

}  // namespace zk::image
