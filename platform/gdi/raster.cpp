#include "platform/gdi/raster.h"

#include <vector>

namespace zk::gdi::detail {

ULONG Rop3(BYTE rop, ULONG p, ULONG s, ULONG d) {
  switch (rop) {
    case ROP3_BLACKNESS: return 0;
    case ROP3_WHITENESS: return ~0u;
    case ROP3_SRCCOPY: return s;
    case ROP3_PATCOPY: return p;
    case ROP3_NOP: return d;
    case ROP3_NOTSRCCOPY: return ~s;
    case ROP3_DSTINVERT: return ~d;
    case ROP3_SRCINVERT: return s ^ d;
    case ROP3_SRCAND: return s & d;
    case ROP3_SRCPAINT: return s | d;
    case ROP3_PATINVERT: return p ^ d;
    default: break;
  }
  // Sum of the minterms: bit (p << 2 | s << 1 | d) of the ROP3 is the result
  // for those operand bits.
  ULONG result = 0;
  for (unsigned i = 0; i < 8; ++i) {
    if ((rop >> i) & 1u) {
      result |= ((i & 4u) ? p : ~p) & ((i & 2u) ? s : ~s) & ((i & 1u) ? d : ~d);
    }
  }
  return result;
}

void Apply(const BitmapView& dst, std::span<const RECTL> rects, const RasterOp& op) {
  const bool needSource = Rop3UsesSource(op.fore) || (op.select && Rop3UsesSource(op.back));
  const bool fastCopy = !op.select && op.fore == ROP3_SRCCOPY && dst.format == BMF_24BPP;
  std::vector<ULONG> source;
  std::vector<BYTE> select;
  for (const RECTL& r : rects) {
    const auto width = static_cast<std::size_t>(r.right - r.left);
    source.resize(width);
    select.resize(width);
    for (LONG y = r.top; y < r.bottom; ++y) {
      if (needSource) op.source(y, r.left, source);
      if (op.select) op.select(y, r.left, select);
      if (fastCopy) {
        BYTE* p = dst.Row(y) + 3 * r.left;
        for (const ULONG v : source) {
          p[0] = static_cast<BYTE>(v);
          p[1] = static_cast<BYTE>(v >> 8);
          p[2] = static_cast<BYTE>(v >> 16);
          p += 3;
        }
        continue;
      }
      for (std::size_t i = 0; i < width; ++i) {
        BYTE rop = op.fore;
        if (op.select) {
          if (select[i] == kSkip) continue;
          if (select[i] == kBack) rop = op.back;
        }
        const LONG x = r.left + static_cast<LONG>(i);
        const ULONG s = needSource ? source[i] : 0;
        const ULONG d = Rop3UsesDest(rop) ? dst.Get(x, y) : 0;
        dst.Set(x, y, Rop3(rop, op.pattern, s, d));
      }
    }
  }
}

void Fill(const BitmapView& dst, std::span<const RECTL> rects, ULONG color, BYTE rop3) {
  if (dst.format == BMF_24BPP && (rop3 == ROP3_PATCOPY || rop3 == ROP3_BLACKNESS ||
                                  rop3 == ROP3_WHITENESS)) {
    const ULONG v = Rop3(rop3, color, 0, 0);
    const BYTE b0 = static_cast<BYTE>(v);
    const BYTE b1 = static_cast<BYTE>(v >> 8);
    const BYTE b2 = static_cast<BYTE>(v >> 16);
    for (const RECTL& r : rects) {
      for (LONG y = r.top; y < r.bottom; ++y) {
        BYTE* p = dst.Row(y) + 3 * r.left;
        for (LONG x = r.left; x < r.right; ++x, p += 3) {
          p[0] = b0;
          p[1] = b1;
          p[2] = b2;
        }
      }
    }
    return;
  }
  RasterOp op;
  op.fore = op.back = rop3;
  op.pattern = color;
  Apply(dst, rects, op);
}

}  // namespace zk::gdi::detail
