/*
 * Reads and writes single pixels of a surface's bits by format, with a faster row read for 24 bpp.
 * Of checks the SURFOBJ once; Get, Set and ReadRow then do no bounds checks, so callers clip
 * coordinates first. Row multiplies by the signed delta, so a negative stride walks a bottom-up
 * bitmap.
 */
#include "platform/gdi/bitmap_view.h"

namespace zk::gdi::detail {

ULONG BitsPerPixel(ULONG format) {
  switch (format) {
    case BMF_1BPP: return 1;
    case BMF_4BPP: return 4;
    case BMF_8BPP: return 8;
    case BMF_16BPP: return 16;
    case BMF_24BPP: return 24;
    case BMF_32BPP: return 32;
    default: return 0;
  }
}

std::optional<BitmapView> BitmapView::Of(const SURFOBJ* so) {
  // An unknown format, shown by 0 bits a pixel, and negative sizes are both rejected.
  if (so == nullptr || so->pvScan0 == nullptr || BitsPerPixel(so->iBitmapFormat) == 0 ||
      so->sizlBitmap.cx < 0 || so->sizlBitmap.cy < 0) {
    return std::nullopt;
  }
  return BitmapView{static_cast<BYTE*>(so->pvScan0), so->lDelta, so->sizlBitmap.cx,
                    so->sizlBitmap.cy, so->iBitmapFormat};
}

ULONG BitmapView::Get(LONG x, LONG y) const {
  const BYTE* row = Row(y);
  switch (format) {
    // The leftmost pixel is the most significant bit: x = 10 reads byte 1 at shift 7-2 = 5.
    case BMF_1BPP: return (row[x >> 3] >> (7 - (x & 7))) & 1u;
    // An even x is the high nibble and an odd x the low one.
    case BMF_4BPP: return (x & 1) ? (row[x >> 1] & 0x0Fu) : (row[x >> 1] >> 4);
    case BMF_8BPP: return row[x];
    case BMF_16BPP: {
      const BYTE* p = row + 2 * x;
      return p[0] | (p[1] << 8);
    }
    case BMF_24BPP: {
      const BYTE* p = row + 3 * x;
      return p[0] | (p[1] << 8) | (p[2] << 16);
    }
    // 32 bpp: Of admits no other format that reaches this case.
    default: {
      const BYTE* p = row + 4 * x;
      return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<ULONG>(p[3]) << 24);
    }
  }
}

void BitmapView::Set(LONG x, LONG y, ULONG v) const {
  BYTE* row = Row(y);
  switch (format) {
    case BMF_1BPP: {
      // The same bit layout as Get: x = 10 sets or clears mask 0x80 >> 2 = 0x20 in byte 1.
      const BYTE bit = static_cast<BYTE>(0x80u >> (x & 7));
      row[x >> 3] = static_cast<BYTE>((v & 1u) ? (row[x >> 3] | bit) : (row[x >> 3] & ~bit));
      return;
    }
    case BMF_4BPP: {
      BYTE& b = row[x >> 1];
      b = (x & 1) ? static_cast<BYTE>((b & 0xF0u) | (v & 0x0Fu))
                  : static_cast<BYTE>((b & 0x0Fu) | ((v & 0x0Fu) << 4));
      return;
    }
    case BMF_8BPP: row[x] = static_cast<BYTE>(v); return;
    case BMF_16BPP: {
      BYTE* p = row + 2 * x;
      p[0] = static_cast<BYTE>(v);
      p[1] = static_cast<BYTE>(v >> 8);
      return;
    }
    case BMF_24BPP: {
      BYTE* p = row + 3 * x;
      p[0] = static_cast<BYTE>(v);
      p[1] = static_cast<BYTE>(v >> 8);
      p[2] = static_cast<BYTE>(v >> 16);
      return;
    }
    default: {
      BYTE* p = row + 4 * x;
      p[0] = static_cast<BYTE>(v);
      p[1] = static_cast<BYTE>(v >> 8);
      p[2] = static_cast<BYTE>(v >> 16);
      p[3] = static_cast<BYTE>(v >> 24);
      return;
    }
  }
}

void BitmapView::ReadRow(LONG x, LONG y, std::span<ULONG> out) const {
  // For 24 bpp the bytes are walked directly instead of one Get call per pixel.
  if (format == BMF_24BPP) {
    const BYTE* p = Row(y) + 3 * x;
    for (ULONG& v : out) {
      v = p[0] | (p[1] << 8) | (p[2] << 16);
      p += 3;
    }
    return;
  }
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = Get(x + static_cast<LONG>(i), y);
}

}  // namespace zk::gdi::detail
