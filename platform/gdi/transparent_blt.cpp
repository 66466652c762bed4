// EngTransparentBlt: copies (stretching to the nearest pixel) every source
// pixel except those of the transparent colour, compared in the source's
// own format before translation.
#include "platform/gdi/clip.h"
#include "platform/gdi/detail.h"
#include "platform/gdi/operands.h"
#include "platform/gdi/raster.h"
#include "platform/gdi/routines.h"
#include "platform/gdi/stretch.h"
#include "platform/gdi/xlate.h"
#include "platform/win32/last_error.h"

namespace zk::gdi::detail {

BOOL TransparentBlt(SURFOBJ* psoDst, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclDst,
                    RECTL* prclSrc, ULONG TransColor, ULONG /*bCalledFromBitBlt*/) {
  return Guarded([&]() -> BOOL {
    const auto dst = BitmapView::Of(psoDst);
    auto src = BitmapView::Of(psoSrc);
    if (!dst || !src || prclDst == nullptr || prclSrc == nullptr) {
      return FailWith(ERROR_INVALID_PARAMETER);
    }
    std::optional<RowSnapshot> copy;
    // Detached may point src at a snapshot held in copy, which lives until the lambdas below have
    // run.
    src = Detached(*src, *dst, copy);
    const auto stretch = Stretch::Make(*prclDst, *prclSrc);
    // An empty stretch, like a clip that leaves no rectangle, draws nothing and still returns
    // success.
    if (!stretch) return TRUE;
    const auto rects = DrawRects(pco, stretch->Destination(), dst->Bounds());
    if (rects.empty()) return TRUE;
    const RECTL visible = Intersect(stretch->Destination(), dst->Bounds());
    // map gives the source pixel sampled by each visible destination row and column. A negative
    // entry marks a pixel outside the source, which is skipped.
    const auto map = stretch->Sample(visible, Intersect(stretch->Source(), src->Bounds()));
    const ULONG bpp = BitsPerPixel(src->format);
    // The key is cut to the source depth, so at 8 bits a TransColor of 0x1234 matches index 0x34.
    // At 32 bits the mask is skipped because shifting by 32 is undefined.
    const ULONG key = bpp >= 32 ? TransColor : (TransColor & ((1u << bpp) - 1u));

    RasterOp op;
    op.source = [&](LONG y, LONG x, std::span<ULONG> out) {
      const LONG sy = map.rows[static_cast<std::size_t>(y - visible.top)];
      for (std::size_t i = 0; i < out.size(); ++i) {
        const LONG sx = map.cols[static_cast<std::size_t>(x - visible.left) + i];
        out[i] = sy < 0 || sx < 0 ? 0 : src->Get(sx, sy);
      }
      Translate(pxlo, out);
    };
    op.select = [&](LONG y, LONG x, std::span<BYTE> out) {
      const LONG sy = map.rows[static_cast<std::size_t>(y - visible.top)];
      for (std::size_t i = 0; i < out.size(); ++i) {
        const LONG sx = map.cols[static_cast<std::size_t>(x - visible.left) + i];
        // The comparison uses the raw source index, before op.source translates it through pxlo.
        // Skipped pixels keep the destination.
        out[i] = sy < 0 || sx < 0 || src->Get(sx, sy) == key ? kSkip : kFore;
      }
    };
    Apply(*dst, rects, op);
    return TRUE;
  });
}

}  // namespace zk::gdi::detail
