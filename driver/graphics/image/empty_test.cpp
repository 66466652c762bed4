#include "driver/graphics/image/empty_test.h"

#include <algorithm>

namespace zk::image {

bool IsPlaneNonEmpty(ConstPlaneSpan plane) {
  return std::any_of(plane.begin(), plane.end(), [](std::uint8_t v) { return v != 0; });
}

}  // namespace zk::image
