// Block transfers and fills at 1:1 scale: EngBitBlt, EngCopyBits, EngPaint.
#include "platform/gdi/clip.h"
#include "platform/gdi/detail.h"
#include "platform/gdi/operands.h"
#include "platform/gdi/routines.h"
#include "platform/gdi/xlate.h"
#include "platform/win32/last_error.h"

#include <optional>

namespace zk::gdi::detail {

BOOL BitBlt(SURFOBJ* psoTrg, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo,
            RECTL* prclTrg, POINTL* pptlSrc, POINTL* pptlMask, BRUSHOBJ* pbo, POINTL* /*pptlBrush*/,
            ROP4 rop4) {
  return Guarded([&]() -> BOOL {
    const auto dst = BitmapView::Of(psoTrg);
    if (!dst || prclTrg == nullptr) return FailWith(ERROR_INVALID_PARAMETER);
    RasterOp op;
    // The low byte of rop4 is the foreground ROP3 and the next byte the background ROP3.
    op.fore = static_cast<BYTE>(rop4);
    op.back = static_cast<BYTE>(rop4 >> 8);
    // Without a mask the foreground operation applies everywhere.
    const bool masked = psoMask != nullptr && op.fore != op.back;
    if (!masked) op.back = op.fore;

    RECTL area = *prclTrg;
    if (IsEmpty(area)) return TRUE;

    if (Rop3UsesPattern(op.fore) || Rop3UsesPattern(op.back)) {
      // Patterns come only from solid brushes; any other brush fails the call.
      const auto color = SolidColor(pbo);
      if (!color) return FailWith(ERROR_INVALID_PARAMETER);
      op.pattern = *color;
    }

    std::optional<BitmapView> src;
    std::optional<RowSnapshot> snapshot;
    if (Rop3UsesSource(op.fore) || Rop3UsesSource(op.back)) {
      src = BitmapView::Of(psoSrc);
      if (!src || pptlSrc == nullptr) return FailWith(ERROR_INVALID_PARAMETER);
      // dx and dy turn target coordinates into source coordinates, and the area shrinks to where
      // the source has pixels.
      LONG dx = pptlSrc->x - prclTrg->left;
      LONG dy = pptlSrc->y - prclTrg->top;
      area = Intersect(area, Offset(src->Bounds(), -dx, -dy));
      if (IsEmpty(area)) return TRUE;
      // When source and target share bits, the rows to be read are copied first so writes cannot
      // feed later reads. dy is then measured from the snapshot's first row.
      if (SameBits(*src, *dst)) {
        snapshot.emplace(*src, area.top + dy, area.bottom + dy);
        src = snapshot->view();
        dy -= snapshot->top();
      }
      // A copy that only moves bytes goes row by row without the pixel loop.
      if (!masked && op.fore == ROP3_SRCCOPY && src->format == BMF_24BPP && dst->format == BMF_24BPP) {
        if (const auto order = ByteOrder24(pxlo)) {
          Copy24(*dst, DrawRects(pco, area, dst->Bounds()), *src, dx, dy, *order);
          return TRUE;
        }
      }
      op.source = ShiftedSource(*src, dx, dy, pxlo);
    }
    if (masked) {
      const auto mask = BitmapView::Of(psoMask);
      if (!mask || pptlMask == nullptr) return FailWith(ERROR_INVALID_PARAMETER);
      // The mask is offset like the source, and the area shrinks to where the mask has pixels.
      const LONG dx = pptlMask->x - prclTrg->left;
      const LONG dy = pptlMask->y - prclTrg->top;
      area = Intersect(area, Offset(mask->Bounds(), -dx, -dy));
      if (IsEmpty(area)) return TRUE;
      op.select = ShiftedMask(*mask, dx, dy);
    }
    const auto rects = DrawRects(pco, area, dst->Bounds());
    Apply(*dst, rects, op);
    return TRUE;
  });
}

BOOL CopyBits(SURFOBJ* psoDest, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclDest,
              POINTL* pptlSrc) {
  return BitBlt(psoDest, psoSrc, nullptr, pco, pxlo, prclDest, pptlSrc, nullptr, nullptr, nullptr,
                MakeRop4(ROP3_SRCCOPY, ROP3_SRCCOPY));
}

// The brush origin is ignored since only solid colours are drawn. The whole surface is filled
// through the clip.
BOOL Paint(SURFOBJ* pso, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* /*pptlBrushOrg*/, MIX mix) {
  return Guarded([&]() -> BOOL {
    const auto dst = BitmapView::Of(pso);
    if (!dst) return FailWith(ERROR_INVALID_PARAMETER);
    const BYTE rop = Rop3FromRop2(static_cast<BYTE>(mix));
    const auto color = SolidColor(pbo);
    // A brush is needed only when the operation reads the pattern; otherwise a missing colour
    // fills with 0.
    if (Rop3UsesPattern(rop) && !color) return FailWith(ERROR_INVALID_PARAMETER);
    Fill(*dst, DrawRects(pco, dst->Bounds(), dst->Bounds()), color.value_or(0), rop);
    return TRUE;
  });
}

}  // namespace zk::gdi::detail
