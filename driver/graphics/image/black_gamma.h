// The gamma applied before the black plane is made from a page's grey: one
// gamma per channel from the dither settings.
#pragma once

#include "driver/graphics/image/planes.h"
#include "driver/settings/devmode_layout.h"

namespace zk::image {

// ditherAdjust gives the red, green and blue gammas in tenths (10 leaves a
// channel unchanged); pure white and pure black pixels stay. false, and
// nothing changed, when a plane is missing or the lengths differ.
bool ApplyBlackGamma(const settings::DitherSettings& dither, const RgbPlanes& planes);

}  // namespace zk::image
