/*
 * Turns a plane by 180 degrees by reversing its bytes in place.
 */
#include "driver/graphics/image/rotate.h"

#include <algorithm>

namespace zk::image {

bool TurnPlane180(PlaneSpan plane) {
  if (plane.empty()) return false;
  std::reverse(plane.begin(), plane.end());
  return true;
}

}  // namespace zk::image
