/*
 * Inverts the red, green and blue planes in place over their common length, leaving them untouched
 * when there is none; for example, red 200 becomes cyan 55.
 */
#include "driver/graphics/image/cmy.h"

namespace zk::image {
namespace {

void Invert(PlaneSpan plane, std::size_t length) {
  std::uint8_t* const p = plane.data();
  for (std::size_t i = 0; i < length; ++i) p[i] = static_cast<std::uint8_t>(255 - p[i]);
}

}  // namespace

bool InvertToCmy(const RgbPlanes& planes) {
  const auto length = CommonLength(planes);
  if (!length) return false;
  Invert(planes.red, *length);
  Invert(planes.green, *length);
  Invert(planes.blue, *length);
  return true;
}

}  // namespace zk::image
