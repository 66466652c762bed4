// Scaled transfers: EngStretchBlt and EngStretchBltROP. COLORONCOLOR (and
// the AND/OR scan modes, which a 24-bit surface does not need) sample the
// nearest source pixel; HALFTONE averages the source area each destination
// pixel covers, weighted exactly by the overlap (so 1:1 is a plain copy).
#include "platform/gdi/stretch.h"

#include "platform/gdi/clip.h"
#include "platform/gdi/detail.h"
#include "platform/gdi/operands.h"
#include "platform/gdi/routines.h"
#include "platform/gdi/xlate.h"
#include "platform/win32/last_error.h"

#include <array>
#include <cstdint>

namespace zk::gdi::detail {
namespace {

// floor(((2 * rel + 1) * from) / (2 * to)): the source index under the
// centre of destination index rel.
LONG CentreSample(LONG rel, LONG from, LONG to) {
  // The arithmetic is done in long long so that (2 * rel + 1) * from cannot overflow LONG.
  // Shrinking 3 to 2 (from=3, to=2): rel 0 gives 3/4=0 and rel 1 gives 9/4=2. Enlarging 2 to 4:
  // rel 0..3 give 0, 0, 1, 1.
  return static_cast<LONG>(((2 * static_cast<long long>(rel) + 1) * from) /
                           (2 * static_cast<long long>(to)));
}

}  // namespace

// Both rectangles are ordered before the empty check. An axis is flipped only when exactly one of
// the two rectangles is reversed on it. A reversed destination with a normal source mirrors that
// axis; when both are reversed, nothing is mirrored.
std::optional<Stretch> Stretch::Make(const RECTL& destination, const RECTL& source) {
  Stretch s;
  s.dst_ = Ordered(destination);
  s.src_ = Ordered(source);
  if (IsEmpty(s.dst_) || IsEmpty(s.src_)) return std::nullopt;
  s.flipX_ = (destination.right < destination.left) != (source.right < source.left);
  s.flipY_ = (destination.bottom < destination.top) != (source.bottom < source.top);
  return s;
}

// When flipped, the relative index is mirrored within the destination width. With dw=4,
// x=dst_.left gives rel 3, so it samples the source's last column.
LONG Stretch::SourceX(LONG x) const {
  const LONG dw = dst_.right - dst_.left;
  LONG rel = x - dst_.left;
  if (flipX_) rel = dw - 1 - rel;
  return src_.left + CentreSample(rel, src_.right - src_.left, dw);
}

LONG Stretch::SourceY(LONG y) const {
  const LONG dh = dst_.bottom - dst_.top;
  LONG rel = y - dst_.top;
  if (flipY_) rel = dh - 1 - rel;
  return src_.top + CentreSample(rel, src_.bottom - src_.top, dh);
}

// Each column and row is mapped once per call. Later lookups index these vectors by x -
// visible.left and y - visible.top, and -1 marks a sample that falls outside sourceBounds.
Stretch::Map Stretch::Sample(const RECTL& visible, const RECTL& sourceBounds) const {
  Map map;
  map.cols.reserve(static_cast<std::size_t>(visible.right - visible.left));
  map.rows.reserve(static_cast<std::size_t>(visible.bottom - visible.top));
  for (LONG x = visible.left; x < visible.right; ++x) {
    const LONG sx = SourceX(x);
    map.cols.push_back(sx >= sourceBounds.left && sx < sourceBounds.right ? sx : -1);
  }
  for (LONG y = visible.top; y < visible.bottom; ++y) {
    const LONG sy = SourceY(y);
    map.rows.push_back(sy >= sourceBounds.top && sy < sourceBounds.bottom ? sy : -1);
  }
  return map;
}

namespace {

// index is already relative to the plane once planeOffset is subtracted; weight is the overlap
// length in the scaled units described below.
struct Tap {
  std::size_t index;  // into the plane's row or column
  std::uint64_t weight;
};

// The source pixels destination index rel covers, with the length of each
// overlap in units of 1 / to source pixels: rel spans [rel * from,
// (rel + 1) * from) and source pixel k spans [k * to, (k + 1) * to).
// Only pixels of [first, last) (relative to the source rectangle) count.
std::vector<Tap> Taps(LONG rel, LONG from, LONG to, LONG first, LONG last, LONG planeOffset) {
  // Example, 3 source to 2 destination (from=3, to=2), rel=0: a=0, b=3. Pixel 0 spans [0,2) and
  // overlaps by 2; pixel 1 spans [2,4) and overlaps by 1. The weights sum to from=3. For rel=1,
  // pixels 1 and 2 get weights 1 and 2.
  std::vector<Tap> taps;
  const long long a = static_cast<long long>(rel) * from;
  const long long b = a + from;
  // a / to is the first source pixel that can overlap. The start is raised to first so that pixels
  // outside the plane are never tapped. The loop stops at last, or once a pixel begins at or
  // beyond b.
  for (long long k = std::max<long long>(first, a / to); k < last && k * to < b; ++k) {
    const long long overlap = std::min(b, (k + 1) * to) - std::max(a, k * to);
    if (overlap > 0) {
      taps.push_back({static_cast<std::size_t>(k - planeOffset), static_cast<std::uint64_t>(overlap)});
    }
  }
  return taps;
}

}  // namespace

// The weights are separable. Column taps are built once per visible column, and row taps once per
// row. Each pixel then sums, over every row tap and column tap, their weight product times each of
// its four bytes.
std::vector<ULONG> Stretch::AreaAverage(const RECTL& visible, const std::vector<ULONG>& plane,
                                        const RECTL& planeRect) const {
  const LONG dw = dst_.right - dst_.left;
  const LONG dh = dst_.bottom - dst_.top;
  const LONG sw = src_.right - src_.left;
  const LONG sh = src_.bottom - src_.top;
  const auto pw = static_cast<std::size_t>(planeRect.right - planeRect.left);
  const auto vw = static_cast<std::size_t>(visible.right - visible.left);
  // Source pixels relative to the source rectangle; the plane starts at
  // planeRect, which lies within it.
  const LONG firstX = planeRect.left - src_.left, lastX = planeRect.right - src_.left;
  const LONG firstY = planeRect.top - src_.top, lastY = planeRect.bottom - src_.top;
  std::vector<std::vector<Tap>> columns;
  columns.reserve(vw);
  for (LONG x = visible.left; x < visible.right; ++x) {
    LONG rel = x - dst_.left;
    if (flipX_) rel = dw - 1 - rel;
    // Passing firstX as the offset turns source-relative indices into indices within a plane row.
    columns.push_back(Taps(rel, sw, dw, firstX, lastX, firstX));
  }
  std::vector<ULONG> out(vw * static_cast<std::size_t>(visible.bottom - visible.top));
  std::array<std::uint64_t, 4> sum{};
  for (LONG y = visible.top; y < visible.bottom; ++y) {
    LONG rel = y - dst_.top;
    if (flipY_) rel = dh - 1 - rel;
    const auto rows = Taps(rel, sh, dh, firstY, lastY, firstY);
    for (std::size_t i = 0; i < vw; ++i) {
      sum.fill(0);
      std::uint64_t total = 0;
      for (const Tap& ty : rows) {
        const ULONG* row = plane.data() + ty.index * pw;
        for (const Tap& tx : columns[i]) {
          const std::uint64_t w = ty.weight * tx.weight;
          const ULONG v = row[tx.index];
          for (int c = 0; c < 4; ++c) sum[c] += w * ((v >> (8 * c)) & 0xFFu);
          total += w;
        }
      }
      ULONG v = 0;
      if (total > 0) {
        // Each byte is rounded to nearest by adding total/2. For example, a byte sum of 510 over
        // total 4 gives (510+2)/4=128. When no tap landed in the plane, total is 0 and the pixel
        // stays 0.
        for (int c = 0; c < 4; ++c) v |= static_cast<ULONG>((sum[c] + total / 2) / total) << (8 * c);
      }
      out[static_cast<std::size_t>(y - visible.top) * vw + i] = v;
    }
  }
  return out;
}

// Rows are read, run through the translation, and then given 0xFF in the top byte, so the averaged
// fourth byte always comes out 0xFF.
std::vector<ULONG> TranslatedPlane(const BitmapView& source, const RECTL& rect,
                                   const XLATEOBJ* xlate) {
  const auto width = static_cast<std::size_t>(rect.right - rect.left);
  std::vector<ULONG> plane(width * static_cast<std::size_t>(rect.bottom - rect.top));
  for (LONG y = rect.top; y < rect.bottom; ++y) {
    const std::span<ULONG> row(plane.data() + width * static_cast<std::size_t>(y - rect.top),
                               width);
    source.ReadRow(rect.left, y, row);
    Translate(xlate, row);
    for (ULONG& v : row) v = (v & 0x00FFFFFFu) | 0xFF000000u;
  }
  return plane;
}

// The low byte of rop4 is the foreground ROP3 and the next byte is the background ROP3. pca and
// pptlHTOrg are not used.
BOOL StretchBltROP(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco,
                   XLATEOBJ* pxlo, COLORADJUSTMENT* /*pca*/, POINTL* /*pptlHTOrg*/,
                   RECTL* prclDest, RECTL* prclSrc, POINTL* pptlMask, ULONG iMode, BRUSHOBJ* pbo,
                   DWORD rop4) {
  return Guarded([&]() -> BOOL {
    const auto dst = BitmapView::Of(psoDest);
    if (!dst || prclDest == nullptr) return FailWith(ERROR_INVALID_PARAMETER);
    RasterOp op;
    op.fore = static_cast<BYTE>(rop4);
    op.back = static_cast<BYTE>(rop4 >> 8);
    // The mask counts only when one is given and the two ROP3s differ. Otherwise the background
    // takes the foreground code and the mask is never read.
    const bool masked = psoMask != nullptr && op.fore != op.back;
    if (!masked) op.back = op.fore;
    // A brush colour is required only when some ROP3 reads the pattern. A brush that SolidColor
    // gives no colour for fails the call.
    if (Rop3UsesPattern(op.fore) || Rop3UsesPattern(op.back)) {
      const auto color = SolidColor(pbo);
      if (!color) return FailWith(ERROR_INVALID_PARAMETER);
      op.pattern = *color;
    }
    const bool readsSource = Rop3UsesSource(op.fore) || Rop3UsesSource(op.back);
    auto src = BitmapView::Of(psoSrc);
    if (readsSource && (!src || prclSrc == nullptr)) return FailWith(ERROR_INVALID_PARAMETER);
    // The source is not read here, so psoSrc and prclSrc may be null.
    if (!readsSource) {
      // Nothing is sampled: the destination rectangle is filled.
      if (IsEmpty(Ordered(*prclDest))) return TRUE;
      Apply(*dst, DrawRects(pco, Ordered(*prclDest), dst->Bounds()), op);
      return TRUE;
    }
    const auto stretch = Stretch::Make(*prclDest, *prclSrc);
    // A source or destination rectangle with no area draws nothing but still succeeds.
    if (!stretch) return TRUE;

    std::optional<BitmapView> mask;
    if (masked) {
      mask = BitmapView::Of(psoMask);
      if (!mask || pptlMask == nullptr) return FailWith(ERROR_INVALID_PARAMETER);
    }

    // visible is the bounding box of all clip rectangles. It sizes the sample map and the averaged
    // image, while drawing itself stays within rects.
    const auto rects = DrawRects(pco, stretch->Destination(), dst->Bounds());
    if (rects.empty()) return TRUE;
    RECTL visible = rects.front();
    for (const RECTL& r : rects) {
      visible = {std::min(visible.left, r.left), std::min(visible.top, r.top),
                 std::max(visible.right, r.right), std::max(visible.bottom, r.bottom)};
    }
    // Source pixels outside the bitmap map to -1 and are then skipped by select.
    const RECTL sourceArea = Intersect(stretch->Source(), src->Bounds());
    if (IsEmpty(sourceArea)) return TRUE;
    const auto map = stretch->Sample(visible, sourceArea);
    const auto vw = static_cast<std::size_t>(visible.right - visible.left);

    // Sources the call overwrites are read from a copy.
    std::optional<RowSnapshot> snapshot;
    LONG rowShift = 0;
    // When source and destination share bits, the rows of sourceArea are copied first. The copy's
    // rows start at 0, so rowShift moves reads there: with sourceArea.top=40, source row 45 is
    // read as copy row 5.
    if (SameBits(*src, *dst)) {
      snapshot.emplace(*src, sourceArea.top, sourceArea.bottom);
      src = snapshot->view();
      rowShift = -sourceArea.top;
    }

    // Averaging applies only to HALFTONE on 24- or 32-bit destinations; every other case uses
    // nearest sampling.
    const bool average = iMode == HALFTONE &&
                         (dst->format == BMF_24BPP || dst->format == BMF_32BPP);
    std::vector<ULONG> averaged;
    if (average) {
      // The plane is read at the shifted rows, but AreaAverage is given the unshifted sourceArea
      // because it places the plane relative to the source rectangle.
      const RECTL shifted = Offset(sourceArea, 0, rowShift);
      const auto plane = TranslatedPlane(*src, shifted, pxlo);
      averaged = stretch->AreaAverage(visible, plane, sourceArea);
      // Translation already happened in TranslatedPlane, so these values are copied as they are.
      op.source = [&](LONG y, LONG x, std::span<ULONG> out) {
        const ULONG* row =
            averaged.data() + vw * static_cast<std::size_t>(y - visible.top) +
            static_cast<std::size_t>(x - visible.left);
        std::copy(row, row + out.size(), out.begin());
      };
    } else {
      op.source = [&](LONG y, LONG x, std::span<ULONG> out) {
        const LONG sy = map.rows[static_cast<std::size_t>(y - visible.top)];
        for (std::size_t i = 0; i < out.size(); ++i) {
          const LONG sx = map.cols[static_cast<std::size_t>(x - visible.left) + i];
          // Pixels outside the source yield 0 here, but select marks those same positions kSkip,
          // so the 0 is never drawn.
          out[i] = sy < 0 || sx < 0 ? 0 : src->Get(sx, sy + rowShift);
        }
        Translate(pxlo, out);
      };
    }
    // The mask point lines up with the source rectangle's top-left corner. With source left 10 and
    // pptlMask->x 0, maskDx is -10, so source column 12 reads mask column 2.
    const LONG maskDx = masked ? pptlMask->x - stretch->Source().left : 0;
    const LONG maskDy = masked ? pptlMask->y - stretch->Source().top : 0;
    // Each pixel is skipped when its sample lies outside the source or the mask. Otherwise a
    // nonzero mask bit picks the foreground ROP3 and zero picks the background.
    op.select = [&](LONG y, LONG x, std::span<BYTE> out) {
      const LONG sy = map.rows[static_cast<std::size_t>(y - visible.top)];
      for (std::size_t i = 0; i < out.size(); ++i) {
        const LONG sx = map.cols[static_cast<std::size_t>(x - visible.left) + i];
        if (sy < 0 || sx < 0) {
          out[i] = kSkip;
        } else if (!masked) {
          out[i] = kFore;
        } else {
          const LONG mx = sx + maskDx;
          const LONG my = sy + maskDy;
          out[i] = mx < 0 || my < 0 || mx >= mask->width || my >= mask->height ? kSkip
                   : mask->Get(mx, my) != 0                                     ? kFore
                                                                                : kBack;
        }
      }
    };
    // Only the clip rectangles are drawn, not the whole of visible.
    Apply(*dst, rects, op);
    return TRUE;
  });
}

BOOL StretchBlt(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo,
                COLORADJUSTMENT* pca, POINTL* pptlHTOrg, RECTL* prclDest, RECTL* prclSrc,
                POINTL* pptlMask, ULONG iMode) {
  // With a mask the source shows where the mask is set and the destination
  // stays elsewhere.
  const ROP4 rop = psoMask != nullptr ? MakeRop4(ROP3_SRCCOPY, ROP3_NOP)
                                      : MakeRop4(ROP3_SRCCOPY, ROP3_SRCCOPY);
  // No brush is passed, which is why neither SRCCOPY nor NOP may read a pattern here.
  return StretchBltROP(psoDest, psoSrc, psoMask, pco, pxlo, pca, pptlHTOrg, prclDest, prclSrc,
                       pptlMask, iMode, nullptr, rop);
}

}  // namespace zk::gdi::detail
