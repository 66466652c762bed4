// Red, green and blue become cyan, magenta and yellow ink.
#pragma once

#include "driver/graphics/image/planes.h"

namespace zk::image {

// Every byte v becomes 255 - v, in place: red turns into cyan, green into
// magenta, blue into yellow. false, and nothing changed, when a plane is
// missing or the lengths differ.
bool InvertToCmy(const RgbPlanes& planes);

}  // namespace zk::image
