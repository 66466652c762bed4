#include "driver/graphics/image/empty_test.h"

#include <algorithm>

namespace zk::image {

bool IsPlaneNonEmpty(ConstPlaneSpan plane) {
  // Blocks of a fixed size, ORed with vector instructions; the first block
  // with ink ends the walk.
  constexpr std::size_t kBlock = 64;
  const std::uint8_t* p = plane.data();
  const std::size_t blocks = plane.size() / kBlock;
  for (std::size_t b = 0; b < blocks; ++b, p += kBlock) {
    std::uint8_t any = 0;
    for (std::size_t i = 0; i < kBlock; ++i) any |= p[i];
    if (any != 0) return true;
  }
  return std::any_of(p, plane.data() + plane.size(), [](std::uint8_t v) { return v != 0; });
}

}  // namespace zk::image
