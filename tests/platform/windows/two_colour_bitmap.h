// A test's GDI bitmap of two halves, to find where a control shows it.
#pragma once

#include "platform/gdi/dc.h"

#include <cstdint>

namespace zk::test {

// A top-down 24-bit bitmap, its left half `left` and its right half `right`.
inline HBITMAP TwoColourBitmap(int width, int height, COLORREF left, COLORREF right) {
  BITMAPINFO info{};
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap == nullptr) return nullptr;
  const int stride = (width * 3 + 3) / 4 * 4;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      auto* p = static_cast<std::uint8_t*>(bits) + y * stride + x * 3;
      const COLORREF c = x < width / 2 ? left : right;
      p[0] = static_cast<std::uint8_t>(c >> 16);  // blue, green, red
      p[1] = static_cast<std::uint8_t>(c >> 8);
      p[2] = static_cast<std::uint8_t>(c);
    }
  }
  return bitmap;
}

}  // namespace zk::test
