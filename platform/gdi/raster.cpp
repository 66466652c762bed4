/*
 * Implements the raster core that blits and fills end in. Rop3 works out a ROP3 bitwise over whole
 * pixel values. Apply walks each rectangle row by row: it pulls source values and per-pixel
 * selector codes through the RasterOp callbacks, then writes each pixel through the BitmapView.
 * Shortcuts exist for 24-bit bitmaps: a source copy with no selector, and a solid fill whose ROP
 * ignores source and destination. Copy24 moves bytes between 24-bit bitmaps in one of three ways:
 * a plain memcpy, a red/blue swap (with an SSSE3 byte shuffle when the CPU has one), or a general
 * byte permutation.
 */
#include "platform/gdi/raster.h"

#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__x86_64__)
#include <tmmintrin.h>
#endif

namespace zk::gdi::detail {

// The common codes are answered directly. Any other code is built from its minterms. For example,
// a code with only bit 6 set (p = 1, s = 1, d = 0) yields p & s & ~d on every bit position.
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
  // Each set bit i adds the bit positions where the operands match i's pattern. Each of the three
  // factors holds the operand or its complement, so their AND is one minterm.
  for (unsigned i = 0; i < 8; ++i) {
    if ((rop >> i) & 1u) {
      result |= ((i & 4u) ? p : ~p) & ((i & 2u) ? s : ~s) & ((i & 1u) ? d : ~d);
    }
  }
  return result;
}

void Apply(const BitmapView& dst, std::span<const RECTL> rects, const RasterOp& op) {
  // The source row is fetched only if some ROP that can be applied reads it. The background ROP
  // counts only when a selector exists; without one, every pixel takes the foreground ROP.
  const bool needSource = Rop3UsesSource(op.fore) || (op.select && Rop3UsesSource(op.back));
  // For a 24-bit destination, a plain source copy with no selector can write the source values
  // straight into the row as bytes, skipping the per-pixel Get and Set.
  const bool fastCopy = !op.select && op.fore == ROP3_SRCCOPY && dst.format == BMF_24BPP;
  std::vector<ULONG> source;
  std::vector<BYTE> select;
  for (const RECTL& r : rects) {
    const auto width = static_cast<std::size_t>(r.right - r.left);
    // The buffers are sized to this rectangle's width because the callbacks fill exactly
    // out.size() entries, starting at column r.left.
    source.resize(width);
    select.resize(width);
    for (LONG y = r.top; y < r.bottom; ++y) {
      if (needSource) op.source(y, r.left, source);
      if (op.select) op.select(y, r.left, select);
      if (fastCopy) {
        // Each value's low, middle and high bytes go into the pixel's three bytes in that order.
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
          // kSkip leaves the destination pixel untouched. kBack swaps in the background ROP for
          // this pixel only.
          if (select[i] == kSkip) continue;
          if (select[i] == kBack) rop = op.back;
        }
        const LONG x = r.left + static_cast<LONG>(i);
        const ULONG s = needSource ? source[i] : 0;
        // The destination is read only when the chosen ROP uses it, which saves a Get for pure
        // source or pattern writes.
        const ULONG d = Rop3UsesDest(rop) ? dst.Get(x, y) : 0;
        dst.Set(x, y, Rop3(rop, op.pattern, s, d));
      }
    }
  }
}

namespace {

// Red and blue trade places: a pixel read as four bytes, reversed, is the
// turned pixel in its top three; each store's fourth byte is overwritten by
// the next pixel, so the last pixel goes on its own.
#if defined(__x86_64__)
// Five pixels a step with one byte shuffle; the step's sixteenth byte is the
// next pixel's first, which the next step or the caller writes again, so at
// least six pixels must remain. Returns the pixels done.
__attribute__((target("ssse3"))) std::size_t SwapRedBlueShuffled(BYTE* to, const BYTE* from, std::size_t pixels) {
  // The mask reverses each of the five 3-byte groups and keeps byte 15 in place. That byte belongs
  // to the next pixel and is rewritten later.
  const __m128i order = _mm_setr_epi8(2, 1, 0, 5, 4, 3, 8, 7, 6, 11, 10, 9, 14, 13, 12, 15);
  std::size_t i = 0;
  // Four steps at once: their loads come before the stores that overlap them.
  for (; i + 21 <= pixels; i += 20) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 3 * i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 3 * i + 15));
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 3 * i + 30));
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 3 * i + 45));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 3 * i), _mm_shuffle_epi8(a, order));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 3 * i + 15), _mm_shuffle_epi8(b, order));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 3 * i + 30), _mm_shuffle_epi8(c, order));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 3 * i + 45), _mm_shuffle_epi8(d, order));
  }
  // A single 16-byte load covers five pixels plus the first byte of a sixth, hence the six-pixel
  // bound. Fewer than six pixels are left when it ends.
  for (; i + 6 <= pixels; i += 5) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 3 * i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 3 * i), _mm_shuffle_epi8(v, order));
  }
  return i;
}

bool HasByteShuffle() {
  // The CPU query runs once; the function-local static keeps its answer.
  static const bool has = __builtin_cpu_supports("ssse3");
  return has;
}
#endif

void SwapRedBlue(BYTE* to, const BYTE* from, std::size_t pixels) {
  // The tail below always writes one pixel, so zero pixels must return here.
  if (pixels == 0) return;
#if defined(__x86_64__)
  if (HasByteShuffle()) {
    const std::size_t done = SwapRedBlueShuffled(to, from, pixels);
    to += 3 * done;
    from += 3 * done;
    pixels -= done;
  }
#endif
  // Bytes b0 b1 b2 b3 read as a little-endian word, byte-swapped and shifted right by 8, store
  // back as b2 b1 b0 0. The zero byte lands on the next pixel, which is written afterwards.
  // Stopping one pixel short keeps every 4-byte access inside the run.
  for (std::size_t i = 0; i + 1 < pixels; ++i, to += 3, from += 3) {
    std::uint32_t v;
    std::memcpy(&v, from, sizeof v);
    v = __builtin_bswap32(v) >> 8;
    std::memcpy(to, &v, sizeof v);
  }
  // The last pixel is swapped with 3-byte accesses, so nothing past the run is read or written.
  // Holding b first keeps it right even when to and from point at the same bytes.
  const BYTE b = from[0];
  to[0] = from[2];
  to[1] = from[1];
  to[2] = b;
}

}  // namespace

// Each row's start is computed with a ptrdiff_t offset, so 3 * left is widened before multiplying.
// The order picks the copy: identity uses memcpy, reversed uses SwapRedBlue, and any other
// permutation goes byte by byte.
void Copy24(const BitmapView& dst, std::span<const RECTL> rects, const BitmapView& src, LONG dx, LONG dy,
            const std::array<std::size_t, 3>& order) {
  constexpr std::array<std::size_t, 3> kSame{0, 1, 2};
  constexpr std::array<std::size_t, 3> kSwapped{2, 1, 0};
  for (const RECTL& r : rects) {
    const auto pixels = static_cast<std::size_t>(r.right - r.left);
    for (LONG y = r.top; y < r.bottom; ++y) {
      BYTE* to = dst.Row(y) + 3 * static_cast<std::ptrdiff_t>(r.left);
      const BYTE* from = src.Row(y + dy) + 3 * static_cast<std::ptrdiff_t>(r.left + dx);
      if (order == kSame) {
        std::memcpy(to, from, 3 * pixels);
      } else if (order == kSwapped) {
        SwapRedBlue(to, from, pixels);
      } else {
        for (std::size_t i = 0; i < pixels; ++i, to += 3, from += 3) {
          // The pixel's bytes are copied out first, so any order entry may name any of the three
          // source bytes.
          const BYTE pixel[3] = {from[0], from[1], from[2]};
          to[0] = pixel[order[0]];
          to[1] = pixel[order[1]];
          to[2] = pixel[order[2]];
        }
      }
    }
  }
}

void Fill(const BitmapView& dst, std::span<const RECTL> rects, ULONG color, BYTE rop3) {
  // These three ROPs read neither source nor destination. The value can therefore be worked out
  // once, with zero source and destination, and stored as three bytes per pixel.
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
  // Every other case goes through Apply with only the pattern set, no source callback and no
  // selector.
  RasterOp op;
  op.fore = op.back = rop3;
  op.pattern = color;
  Apply(dst, rects, op);
}

}  // namespace zk::gdi::detail
