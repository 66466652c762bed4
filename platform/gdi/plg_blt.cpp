// EngPlgBlt: the source rectangle mapped onto a parallelogram given by its
// upper-left, upper-right and lower-left corners (28.4 fixed point).
// Axis-aligned parallelograms (mirrored or not) are stretch blits, with the
// stretch mode's sampling; rotated or sheared ones sample the nearest
// source pixel under each destination pixel centre.
#include "platform/gdi/clip.h"
#include "platform/gdi/detail.h"
#include "platform/gdi/operands.h"
#include "platform/gdi/raster.h"
#include "platform/gdi/routines.h"
#include "platform/gdi/xlate.h"
#include "platform/win32/last_error.h"

#include <cmath>

namespace zk::gdi::detail {
namespace {

LONG RoundFix(FIX v) { return static_cast<LONG>(std::floor((v + kFixOne / 2) / double(kFixOne))); }

}  // namespace

BOOL PlgBlt(SURFOBJ* psoTrg, SURFOBJ* psoSrc, SURFOBJ* psoMsk, CLIPOBJ* pco, XLATEOBJ* pxlo,
            COLORADJUSTMENT* pca, POINTL* pptlBrushOrg, POINTFIX* pptfx, RECTL* prcl, POINTL* pptl,
            ULONG iMode) {
  return Guarded([&]() -> BOOL {
    const auto dst = BitmapView::Of(psoTrg);
    auto src = BitmapView::Of(psoSrc);
    if (!dst || !src || pptfx == nullptr || prcl == nullptr || (psoMsk != nullptr && pptl == nullptr)) {
      return FailWith(ERROR_INVALID_PARAMETER);
    }
    const POINTFIX a = pptfx[0], b = pptfx[1], c = pptfx[2];
    if (a.y == b.y && a.x == c.x) {
      RECTL target{RoundFix(a.x), RoundFix(a.y), RoundFix(b.x), RoundFix(c.y)};
      RECTL source = *prcl;
      return StretchBlt(psoTrg, psoSrc, psoMsk, pco, pxlo, pca, pptlBrushOrg, &target, &source,
                        pptl, iMode);
    }
    const RECTL from = Ordered(*prcl);
    if (IsEmpty(from)) return TRUE;
    std::optional<RowSnapshot> copy;
    src = Detached(*src, *dst, copy);
    std::optional<BitmapView> mask;
    if (psoMsk != nullptr) {
      mask = BitmapView::Of(psoMsk);
      if (!mask) return FailWith(ERROR_INVALID_PARAMETER);
    }
    // Destination point q = a + u * (b - a) + v * (c - a), with u and v in
    // [0, 1) across the source rectangle; solve for (u, v) per pixel.
    const double ux = (b.x - a.x) / double(kFixOne), uy = (b.y - a.y) / double(kFixOne);
    const double vx = (c.x - a.x) / double(kFixOne), vy = (c.y - a.y) / double(kFixOne);
    const double det = ux * vy - uy * vx;
    if (det == 0) return TRUE;
    const double ax = a.x / double(kFixOne), ay = a.y / double(kFixOne);
    const double xs[4] = {ax, ax + ux, ax + vx, ax + ux + vx};
    const double ys[4] = {ay, ay + uy, ay + vy, ay + uy + vy};
    const RECTL box{static_cast<LONG>(std::floor(*std::min_element(xs, xs + 4))),
                    static_cast<LONG>(std::floor(*std::min_element(ys, ys + 4))),
                    static_cast<LONG>(std::ceil(*std::max_element(xs, xs + 4))),
                    static_cast<LONG>(std::ceil(*std::max_element(ys, ys + 4)))};
    const LONG sw = from.right - from.left;
    const LONG sh = from.bottom - from.top;
    // The source pixel under destination pixel (x, y), or false.
    const auto sample = [&](LONG x, LONG y, LONG& sx, LONG& sy) {
      const double qx = x + 0.5 - ax, qy = y + 0.5 - ay;
      const double u = (qx * vy - qy * vx) / det;
      const double v = (ux * qy - uy * qx) / det;
      if (u < 0 || u >= 1 || v < 0 || v >= 1) return false;
      sx = from.left + std::min(sw - 1, static_cast<LONG>(u * sw));
      sy = from.top + std::min(sh - 1, static_cast<LONG>(v * sh));
      if (sx < 0 || sy < 0 || sx >= src->width || sy >= src->height) return false;
      if (mask) {
        const LONG mx = pptl->x + sx - from.left, my = pptl->y + sy - from.top;
        if (mx < 0 || my < 0 || mx >= mask->width || my >= mask->height || mask->Get(mx, my) == 0) {
          return false;
        }
      }
      return true;
    };
    RasterOp op;
    op.source = [&](LONG y, LONG x, std::span<ULONG> out) {
      for (std::size_t i = 0; i < out.size(); ++i) {
        LONG sx = 0, sy = 0;
        out[i] = sample(x + static_cast<LONG>(i), y, sx, sy) ? src->Get(sx, sy) : 0;
      }
      Translate(pxlo, out);
    };
    op.select = [&](LONG y, LONG x, std::span<BYTE> out) {
      for (std::size_t i = 0; i < out.size(); ++i) {
        LONG sx = 0, sy = 0;
        out[i] = sample(x + static_cast<LONG>(i), y, sx, sy) ? kFore : kSkip;
      }
    };
    Apply(*dst, DrawRects(pco, box, dst->Bounds()), op);
    return TRUE;
  });
}

}  // namespace zk::gdi::detail
