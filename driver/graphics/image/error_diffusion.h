// The two-level error diffusion that turns a page's grey into dots.
#pragma once

#include <cstdint>
#include <span>

#include "driver/graphics/image/planes.h"

namespace zk::image {

// Grey plane -> plane of 0 and 255 (255 where the grey, with the error
// diffused from its neighbours, is above 128), with the Jarvis, Judice and
// Ninke weights. Rows 0 and 1 and columns 0, 1, 1034 and 1035 receive no
// error. `grey` and `dots` may be the same plane.
void DiffuseToBlack(std::span<const std::uint8_t, kPlaneBytes> grey,
                    std::span<std::uint8_t, kPlaneBytes> dots);

}  // namespace zk::image
