// A pixel of a picture the renderer drew, as 0x00BBGGRR (a COLORREF and a
// renderer's Colour alike), and whether it is dark ink.
#pragma once

#include "platform/windows/render/dialog_render.h"

#include <cstdint>

namespace zk::test {

inline std::uint32_t PixelAt(const windows::RenderedWindow& picture, int x, int y) {
  const std::uint8_t* p = picture.rgb.data() + (static_cast<std::size_t>(y) * picture.width + x) * 3;
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16);
}

// Whether each of the pixel's channels is below `below`.
inline bool DarkAt(const windows::RenderedWindow& picture, int x, int y, std::uint32_t below) {
  const std::uint32_t colour = PixelAt(picture, x, y);
  return (colour & 0xFF) < below && (colour >> 8 & 0xFF) < below && (colour >> 16 & 0xFF) < below;
}

}  // namespace zk::test
