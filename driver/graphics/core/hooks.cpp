// The drawing hooks. Each checks the device record, notes the drawn area when
// tracking is on, draws only in a band that is drawn, shifts its origin point
// into the band and applies the stretch mode and colour adjustment the
// options ask for; the engine's routine of the same kind then draws on the
// same surface. A record that fails the check is refused like in every other
// driver function: nothing reaches the engine.
#include "driver/graphics/core/drawn_area.h"
#include "driver/graphics/core/drv_functions.h"
#include "driver/graphics/core/guarded.h"
#include "driver/graphics/core/hooks.h"
#include "driver/graphics/core/pdev.h"
#include "platform/gdi/engine.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace zk::graphics {

// The flags are tested in a fixed priority order. A value with both the halftone and the
// colour-on-colour bits set yields kHalftone, and one with none of the three bits yields kNone.
StretchOption StretchOptionOf(DWORD renderFlags) {
  if (renderFlags & kRenderStretchHalftone) return StretchOption::kHalftone;
  if (renderFlags & kRenderStretchColour) return StretchOption::kColourOnColour;
  if (renderFlags & kRenderStretchKeep) return StretchOption::kKeep;
  return StretchOption::kNone;
}

ShiftedPoint::ShiftedPoint(const DriverPdev& pdev, const POINTL* point) {
  // With no point, value_ stays at its default and given_ stays false.
  if (point == nullptr) return;
  value_ = *point;
  // A negative coordinate marks a point the engine places itself.
  if (value_.x >= 0 && value_.y >= 0) {
    // This moves a page coordinate into the current band. For example, (300, 1200) with band
    // origin (0, 1000) becomes (300, 200).
    value_.x -= pdev.bandOrigin.x;
    value_.y -= pdev.bandOrigin.y;
  }
  given_ = true;
}

COLORADJUSTMENT DeviceColorAdjustment(const DriverPdev& pdev) {
  const settings::ColorAdjustmentFields& c = pdev.halftone.colorAdjustment;
  // The braced list follows the member order of COLORADJUSTMENT, so reordering it would silently
  // swap fields.
  return {c.caSize,          c.caFlags,          c.caIlluminantIndex, c.caRedGamma,   c.caGreenGamma,
          c.caBlueGamma,     c.caReferenceBlack, c.caReferenceWhite,  c.caContrast,   c.caBrightness,
          c.caColorfulness, c.caRedGreenTint};
}

namespace {

// A brush fill is always recorded, and the black-and-white flag is added only when the brush
// passes IsBlackOrWhite.
DWORD FillKind(const BRUSHOBJ* brush) { return kDrawnBrushFill | (IsBlackOrWhite(brush) ? kDrawnBlackWhite : 0); }

DWORD CopyKind(const SURFOBJ* source) {
  // A missing source still counts as a copy. Only a 1-bit-per-pixel source adds the
  // black-and-white flag.
  return kDrawnSourceCopy | (source != nullptr && source->iBitmapFormat == BMF_1BPP ? kDrawnBlackWhite : 0);
}

// The common frame. `area` is asked for only while tracking is on.
template <class Area, class Draw>
BOOL Hooked(DriverPdev* pdev, DWORD kind, Area&& area, Draw&& draw) noexcept {
  if (pdev == nullptr) return FALSE;  // ERROR_INVALID_PARAMETER is set
  // Tracking grows its lists; nothing may escape to GDI.
  return Guarded(BOOL{FALSE}, [&]() -> BOOL {
    // Tracking runs before the band test, so the area is recorded even for bands that are skipped.
    // area() is evaluated only on this path.
    if (TrackingOn(*pdev)) TrackDrawnArea(*pdev, area(), kind);
    // A band that is not drawn still reports TRUE, so GDI treats the call as done and does not
    // fall back.
    if (!BandIsDrawn(pdev->band.entry)) return TRUE;
    return draw(*pdev);
  });
}

// The stretch mode of DrvStretchBlt and DrvStretchBltROP.
ULONG StretchMode(const DriverPdev& pdev, ULONG callersMode) {
  // Only halftone and colour-on-colour override the caller. kKeep and kNone both pass the caller's
  // mode through.
  switch (StretchOptionOf(pdev.derived.renderFlags)) {
    case StretchOption::kHalftone:
      return HALFTONE;
    case StretchOption::kColourOnColour:
      return COLORONCOLOR;
    default:
      return callersMode;
  }
}

// DrvCopyBits as a stretch: the source rectangle takes its size from the
// destination, cut at the source surface's right and bottom edges, and the
// destination is cut by as much.
BOOL CopyAsStretch(DriverPdev& pdev, SURFOBJ* dest, SURFOBJ* source, CLIPOBJ* clip, XLATEOBJ* xlate,
                   const RECTL& destRect, const POINTL& sourcePoint, ULONG mode) {
  // In 64 bits: a caller's coordinates must not overflow.
  std::int64_t dstRight = destRect.right;
  std::int64_t dstBottom = destRect.bottom;
  // The source end is the source start plus the destination width. For example, destination left
  // 10 and right 110 with source x 50 gives srcRight 150.
  std::int64_t srcRight = std::int64_t{sourcePoint.x} + (dstRight - destRect.left);
  std::int64_t srcBottom = std::int64_t{sourcePoint.y} + (dstBottom - destRect.top);
  if (srcRight > source->sizlBitmap.cx) {
    // The same example with a 120-pixel-wide source exceeds it by 30, so dstRight becomes 80 and
    // srcRight becomes 120. Both rectangles then stay 70 wide.
    dstRight -= srcRight - source->sizlBitmap.cx;
    srcRight = source->sizlBitmap.cx;
  }
  if (srcBottom > source->sizlBitmap.cy) {
    dstBottom -= srcBottom - source->sizlBitmap.cy;
    srcBottom = source->sizlBitmap.cy;
  }
  const auto clamp = [](std::int64_t v) {
    // After the cut, values beyond LONG's range are pinned to its limits instead of wrapping.
    return static_cast<LONG>(std::clamp<std::int64_t>(v, std::numeric_limits<LONG>::min(), std::numeric_limits<LONG>::max()));
  };
  RECTL dst{destRect.left, destRect.top, clamp(dstRight), clamp(dstBottom)};
  RECTL src{sourcePoint.x, sourcePoint.y, clamp(srcRight), clamp(srcBottom)};
  COLORADJUSTMENT ca = DeviceColorAdjustment(pdev);
  const POINTL zero{0, 0};
  // The halftone origin is the page origin moved into the band. With band origin (0, 1000) it
  // becomes (0, -1000).
  ShiftedPoint origin(pdev, &zero);
  return EngStretchBlt(dest, source, nullptr, clip, xlate, &ca, origin.get(), &dst, &src, nullptr, mode);
}

RECTL LineBox(LONG x1, LONG y1, LONG x2, LONG y2) {
  // The rectangle's right and bottom edges are exclusive, so one is added to cover the end pixels.
  // For example, (5, 9) to (2, 3) gives {2, 3, 6, 10}.
  return {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2) + 1, std::max(y1, y2) + 1};
}

// The device of a copy is the one of whichever surface is the driver's.
DriverPdev* CopyDevice(const SURFOBJ* dest, const SURFOBJ* source) {
  // The destination's device is taken when it has one; otherwise, or when the destination is null,
  // the source's is checked instead.
  return CheckedPdev(dest != nullptr && dest->dhpdev != nullptr ? dest : source);
}

}  // namespace

}  // namespace zk::graphics

using namespace zk::graphics;

extern "C" {

BOOL DrvBitBlt(SURFOBJ* psoTrg, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclTrg,
               POINTL* pptlSrc, POINTL* pptlMask, BRUSHOBJ* pbo, POINTL* pptlBrush, ROP4 rop4) {
  // A blit with a source is recorded as a copy, and one without a source is recorded as a brush
  // fill.
  return Hooked(
      CheckedPdev(psoTrg), psoSrc != nullptr ? CopyKind(psoSrc) : FillKind(pbo),
      [&] { return DrawnArea(pco, prclTrg); },
      [&](DriverPdev& pdev) {
        ShiftedPoint brush(pdev, pptlBrush);
        return EngBitBlt(psoTrg, psoSrc, psoMask, pco, pxlo, prclTrg, pptlSrc, pptlMask, pbo, brush.get(), rop4);
      });
}

BOOL DrvStretchBlt(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo,
                   COLORADJUSTMENT* pca, POINTL* pptlHTOrg, RECTL* prclDest, RECTL* prclSrc, POINTL* pptlMask,
                   ULONG iMode) {
  return Hooked(
      CheckedPdev(psoDest), CopyKind(psoSrc), [&] { return DrawnArea(pco, prclDest); },
      [&](DriverPdev& pdev) {
        ShiftedPoint origin(pdev, pptlHTOrg);
        COLORADJUSTMENT device = DeviceColorAdjustment(pdev);
        // A colour adjustment the caller passes wins, and the device's own adjustment is used only
        // when the caller passes none.
        return EngStretchBlt(psoDest, psoSrc, psoMask, pco, pxlo, pca != nullptr ? pca : &device, origin.get(),
                             prclDest, prclSrc, pptlMask, StretchMode(pdev, iMode));
      });
}

BOOL DrvCopyBits(SURFOBJ* psoDest, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclDest,
                 POINTL* pptlSrc) {
  return Hooked(
      CopyDevice(psoDest, psoSrc), CopyKind(psoSrc), [&] { return DrawnArea(pco, prclDest); },
      [&](DriverPdev& pdev) {
        const StretchOption option = StretchOptionOf(pdev.derived.renderFlags);
        // Only these two options turn a copy into a stretch. kKeep and kNone keep the plain engine
        // copy.
        const bool stretch = option == StretchOption::kHalftone || option == StretchOption::kColourOnColour;
        // The stretch needs both rectangles and the source surface's size, so any missing pointer
        // falls back to EngCopyBits.
        if (stretch && prclDest != nullptr && pptlSrc != nullptr && psoSrc != nullptr) {
          return CopyAsStretch(pdev, psoDest, psoSrc, pco, pxlo, *prclDest, *pptlSrc,
                               option == StretchOption::kHalftone ? HALFTONE : COLORONCOLOR);
        }
        return EngCopyBits(psoDest, psoSrc, pco, pxlo, prclDest, pptlSrc);
      });
}

BOOL DrvAlphaBlend(SURFOBJ* psoDest, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclDest,
                   RECTL* prclSrc, BLENDOBJ* pBlendObj) {
  return Hooked(
      CheckedPdev(psoDest), CopyKind(psoSrc), [&] { return DrawnArea(pco, prclDest); },
      [&](DriverPdev&) { return EngAlphaBlend(psoDest, psoSrc, pco, pxlo, prclDest, prclSrc, pBlendObj); });
}

BOOL DrvGradientFill(SURFOBJ* psoDest, CLIPOBJ* pco, XLATEOBJ* pxlo, TRIVERTEX* pVertex, ULONG nVertex,
                     PVOID pMesh, ULONG nMesh, RECTL* prclExtents, POINTL* pptlDitherOrg, ULONG ulMode) {
  return Hooked(
      CheckedPdev(psoDest), kDrawnBrushFill, [&] { return DrawnArea(pco, prclExtents); },
      [&](DriverPdev& pdev) {
        ShiftedPoint dither(pdev, pptlDitherOrg);
        return EngGradientFill(psoDest, pco, pxlo, pVertex, nVertex, pMesh, nMesh, prclExtents, dither.get(),
                               ulMode);
      });
}

BOOL DrvPlgBlt(SURFOBJ* psoTrg, SURFOBJ* psoSrc, SURFOBJ* psoMsk, CLIPOBJ* pco, XLATEOBJ* pxlo,
               COLORADJUSTMENT* pca, POINTL* pptlBrushOrg, POINTFIX* pptfx, RECTL* prcl, POINTL* pptl,
               ULONG iMode) {
  return Hooked(
      CheckedPdev(psoTrg), CopyKind(psoSrc), [&] { return DrawnArea(pco, nullptr); },
      [&](DriverPdev& pdev) {
        ShiftedPoint brush(pdev, pptlBrushOrg);
        COLORADJUSTMENT device = DeviceColorAdjustment(pdev);
        // Unlike StretchMode, this forces HALFTONE for every option other than kKeep, including
        // kNone.
        const ULONG mode = StretchOptionOf(pdev.derived.renderFlags) == StretchOption::kKeep ? iMode : HALFTONE;
        return EngPlgBlt(psoTrg, psoSrc, psoMsk, pco, pxlo, pca != nullptr ? pca : &device, brush.get(), pptfx,
                         prcl, pptl, mode);
      });
}

BOOL DrvStretchBltROP(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo,
                      COLORADJUSTMENT* pca, POINTL* pptlHTOrg, RECTL* prclDest, RECTL* prclSrc,
                      POINTL* pptlMask, ULONG iMode, BRUSHOBJ* pbo, DWORD rop4) {
  return Hooked(
      CheckedPdev(psoDest), CopyKind(psoSrc), [&] { return DrawnArea(pco, prclDest); },
      [&](DriverPdev& pdev) {
        ShiftedPoint origin(pdev, pptlHTOrg);
        // The caller's colour adjustment is passed as given, with no fallback to the device's.
        return EngStretchBltROP(psoDest, psoSrc, psoMask, pco, pxlo, pca, origin.get(), prclDest, prclSrc,
                                pptlMask, StretchMode(pdev, iMode), pbo, rop4);
      });
}

BOOL DrvTransparentBlt(SURFOBJ* psoDst, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclDst,
                       RECTL* prclSrc, ULONG iTransColor, ULONG ulReserved) {
  return Hooked(
      CheckedPdev(psoDst), CopyKind(psoSrc), [&] { return DrawnArea(pco, prclDst); },
      [&](DriverPdev&) {
        // Only the tracking and band test apply here; no point is shifted and no mode or colour
        // adjustment is changed.
        return EngTransparentBlt(psoDst, psoSrc, pco, pxlo, prclDst, prclSrc, iTransColor, ulReserved);
      });
}

BOOL DrvPaint(SURFOBJ* pso, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* pptlBrushOrg, MIX mix) {
  return Hooked(
      CheckedPdev(pso), FillKind(pbo), [&] { return DrawnArea(pco, nullptr); },
      [&](DriverPdev& pdev) {
        ShiftedPoint brush(pdev, pptlBrushOrg);
        return EngPaint(pso, pco, pbo, brush.get(), mix);
      });
}

BOOL DrvFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* pptlBrushOrg, MIX mix,
                 FLONG flOptions) {
  return Hooked(
      CheckedPdev(pso), FillKind(pbo), [&] { return DrawnArea(pco, nullptr); },
      [&](DriverPdev& pdev) {
        ShiftedPoint brush(pdev, pptlBrushOrg);
        return EngFillPath(pso, ppo, pco, pbo, brush.get(), mix, flOptions);
      });
}

BOOL DrvStrokeAndFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo, BRUSHOBJ* pboStroke,
                          LINEATTRS* plineattrs, BRUSHOBJ* pboFill, POINTL* pptlBrushOrg, MIX mixFill,
                          FLONG flOptions) {
  return Hooked(
      CheckedPdev(pso), FillKind(pboFill), [&] { return DrawnArea(pco, nullptr); },
      [&](DriverPdev& pdev) {
        ShiftedPoint brush(pdev, pptlBrushOrg);
        return EngStrokeAndFillPath(pso, ppo, pco, pxo, pboStroke, plineattrs, pboFill, brush.get(), mixFill,
                                    flOptions);
      });
}

BOOL DrvLineTo(SURFOBJ* pso, CLIPOBJ* pco, BRUSHOBJ* pbo, LONG x1, LONG y1, LONG x2, LONG y2,
               RECTL* prclBounds, MIX mix) {
  return Hooked(
      CheckedPdev(pso), FillKind(pbo),
      [&] {
        const RECTL box = LineBox(x1, y1, x2, y2);
        // A line has no rectangle from GDI, so its endpoints' bounding box stands in as the drawn
        // area.
        return DrawnArea(pco, &box);
      },
      [&](DriverPdev&) { return EngLineTo(pso, pco, pbo, x1, y1, x2, y2, prclBounds, mix); });
}

BOOL DrvStrokePath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo, BRUSHOBJ* pbo,
                   POINTL* pptlBrushOrg, LINEATTRS* plineattrs, MIX mix) {
  return Hooked(
      CheckedPdev(pso), FillKind(pbo), [&] { return DrawnArea(pco, nullptr); },
      [&](DriverPdev& pdev) {
        ShiftedPoint brush(pdev, pptlBrushOrg);
        return EngStrokePath(pso, ppo, pco, pxo, pbo, brush.get(), plineattrs, mix);
      });
}

}  // extern "C"
