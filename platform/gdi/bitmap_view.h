// Pixel access to a surface's bits in any of the engine's formats. A pixel
// is its index (colour value) as a ULONG; 24 bits a pixel are three bytes,
// least significant first.
#pragma once

#include "platform/gdi/objects.h"

#include <cstddef>
#include <optional>
#include <span>

namespace zk::gdi::detail {

// 0 for formats the engine does not draw or read.
ULONG BitsPerPixel(ULONG format);

struct BitmapView {
  BYTE* scan0 = nullptr;
  LONG delta = 0;
  LONG width = 0;
  LONG height = 0;
  ULONG format = 0;

  // Empty when the surface has no bits or a format the engine does not know.
  static std::optional<BitmapView> Of(const SURFOBJ* so);

  RECTL Bounds() const { return {0, 0, width, height}; }
  BYTE* Row(LONG y) const { return scan0 + static_cast<std::ptrdiff_t>(y) * delta; }
  ULONG Get(LONG x, LONG y) const;
  void Set(LONG x, LONG y, ULONG value) const;
  // out.size() pixels of row y from column x; all within the bitmap.
  void ReadRow(LONG x, LONG y, std::span<ULONG> out) const;
};

}  // namespace zk::gdi::detail
