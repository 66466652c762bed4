// The security pattern file shipped with the driver: raw plane bytes,
// row-major, ORed into the security plane.
#pragma once

#include <string>

#include "driver/graphics/image/planes.h"

namespace zk::image {

// <driver folder>\<pattern file>, in Windows form.
std::u16string SecurityPatternPath();

// Clears `scratch` and reads up to scratch.size() bytes of the pattern into
// it (a shorter file leaves the rest 0). false, and `scratch` untouched,
// when the file does not open as a regular file.
bool ReadSecurityPattern(PlaneSpan scratch);

// security |= pattern, byte by byte, over the shorter of the two.
void OrPlane(PlaneSpan security, ConstPlaneSpan pattern);

}  // namespace zk::image
