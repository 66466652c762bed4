// The raster-operation core every blit and fill ends in: per pixel, the
// ROP3 of pattern, source and destination, with a foreground and a
// background operation chosen per pixel.
#pragma once

#include "platform/gdi/bitmap_view.h"
#include "platform/gdi/rop.h"

#include <array>
#include <cstddef>
#include <functional>
#include <span>

namespace zk::gdi::detail {

// The bitwise ROP3 of pattern, source and destination values.
ULONG Rop3(BYTE rop, ULONG p, ULONG s, ULONG d);

// Per-pixel choice of a selector row.
inline constexpr BYTE kSkip = 0;
inline constexpr BYTE kFore = 1;
inline constexpr BYTE kBack = 2;

// Fills `out` with the source values (already in the destination's
// format) for destination row y from column x on.
using SourceRows = std::function<void(LONG y, LONG x, std::span<ULONG> out)>;
// Fills `out` with kSkip, kFore or kBack for destination row y from column x on.
using SelectRows = std::function<void(LONG y, LONG x, std::span<BYTE> out)>;

struct RasterOp {
  BYTE fore = ROP3_SRCCOPY;
  BYTE back = ROP3_SRCCOPY;
  ULONG pattern = 0;
  SourceRows source;  // needed when a ROP reads the source
  SelectRows select;  // none: every pixel takes the foreground ROP
};

// Applies the operation to every pixel of the (clipped, in-bounds) rectangles.
void Apply(const BitmapView& dst, std::span<const RECTL> rects, const RasterOp& op);

// A copy between 24-bit bitmaps whose translation only moves the bytes of a
// pixel (`order`: for each destination byte, the source byte), row by row
// from source pixel (x + dx, y + dy); the bitmaps do not share bits.
void Copy24(const BitmapView& dst, std::span<const RECTL> rects, const BitmapView& src, LONG dx, LONG dy,
            const std::array<std::size_t, 3>& order);

// A solid fill: Apply with the pattern only.
void Fill(const BitmapView& dst, std::span<const RECTL> rects, ULONG color, BYTE rop3);

}  // namespace zk::gdi::detail
