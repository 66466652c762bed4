// Whether a plane carries any ink, which decides whether it is written.
#pragma once

#include "driver/graphics/image/planes.h"

namespace zk::image {

// true when any byte is not 0; false also for an empty plane.
bool IsPlaneNonEmpty(ConstPlaneSpan plane);

}  // namespace zk::image
