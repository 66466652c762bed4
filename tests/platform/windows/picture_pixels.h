// A pixel of a picture the renderer drew, as 0x00BBGGRR (a COLORREF and a
// renderer's Colour alike).
#pragma once

#include "platform/windows/render/dialog_render.h"

#include <cstdint>

namespace zk::test {

inline std::uint32_t PixelAt(const windows::RenderedWindow& picture, int x, int y) {
  const std::uint8_t* p = picture.rgb.data() + (static_cast<std::size_t>(y) * picture.width + x) * 3;
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16);
}

}  // namespace zk::test
