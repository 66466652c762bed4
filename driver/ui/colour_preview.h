// The colour dialog's preview: the graphics driver's colour adjustment over
// the preview bitmap's interleaved pixels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "driver/settings/devmode_layout.h"

namespace zk::ui {

// The preview bitmap: 140 × 90 pixels of 24 bits, rows of 420 bytes.
inline constexpr std::size_t kPreviewWidth = 140;
inline constexpr std::size_t kPreviewHeight = 90;
inline constexpr std::size_t kPreviewBytes = kPreviewWidth * kPreviewHeight * 3;

// Adjusts `count` bytes of blue, green, red pixels in place (whole pixels
// only); 0 when given no bytes, else 1. Pure white and pure black stay.
int AdjustPreviewPixels(const settings::ColorSettings& color, std::uint8_t* pixels, std::size_t count);

// The gamma edit's text: tenths as "%d.%d" (10 shows "1.0").
std::u16string GammaText(std::int32_t tenths);
// The dither edit's text: the slider position minus 20.
std::u16string DitherText(std::int32_t position);

}  // namespace zk::ui
