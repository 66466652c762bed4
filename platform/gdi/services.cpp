// The Eng* entry points: each calls the current EngineServices table.
#include "platform/gdi/engine.h"
#include "platform/gdi/routines.h"

#include <atomic>

namespace zk::gdi {
namespace {

// The entries are matched to EngineServices fields by position, so their order has to follow the
// field order of that type; swapping two entries that share a signature would still compile.
constexpr EngineServices kEngine{
    detail::CreateBitmap,  detail::AssociateSurface, detail::DeleteSurface,
    detail::LockSurface,   detail::UnlockSurface,    detail::EraseSurface,
    detail::CreatePalette, detail::DeletePalette,    detail::BitBlt,
    detail::CopyBits,      detail::StretchBlt,       detail::StretchBltROP,
    detail::PlgBlt,        detail::AlphaBlend,       detail::GradientFill,
    detail::TransparentBlt, detail::LineTo,          detail::StrokePath,
    detail::FillPath,      detail::StrokeAndFillPath, detail::Paint,
    detail::TextOut,
};

// Holds the installed table and starts at kEngine, so calls made before any SetEngineServices
// reach the built-in routines. The pointed-to table is not owned here.
std::atomic<const EngineServices*> current{&kEngine};

// The acquire load pairs with the release store in SetEngineServices: a thread that sees a newly
// installed pointer also sees the table contents written before it was installed.
const EngineServices& Now() { return *current.load(std::memory_order_acquire); }

}  // namespace

// Always the built-in table, whatever is installed, so code that installed another table can still
// reach these routines.
const EngineServices& DrawingEngine() { return kEngine; }
// Whatever table is installed at this moment, which is kEngine after a null was stored.
const EngineServices& CurrentEngineServices() { return Now(); }
// Only the pointer is stored, not a copy of the table. The caller keeps the table alive while it
// is installed, and also while a call that loaded it before a later swap may still be running.
// Passing null restores kEngine.
void SetEngineServices(const EngineServices* services) {
  current.store(services != nullptr ? services : &kEngine, std::memory_order_release);
}

}  // namespace zk::gdi

using zk::gdi::Now;

extern "C" {

// Each Eng* wrapper loads the table once and calls through it. A swap that happens during the call
// does not affect that call.
HBITMAP EngCreateBitmap(SIZEL sizl, LONG lWidth, ULONG iFormat, FLONG fl, PVOID pvBits) {
  return Now().CreateBitmap(sizl, lWidth, iFormat, fl, pvBits);
}
BOOL EngAssociateSurface(HSURF hsurf, HDEV hdev, FLONG flHooks) {
  return Now().AssociateSurface(hsurf, hdev, flHooks);
}
BOOL EngDeleteSurface(HSURF hsurf) { return Now().DeleteSurface(hsurf); }
SURFOBJ* EngLockSurface(HSURF hsurf) { return Now().LockSurface(hsurf); }
// This wrapper returns nothing, so no failure from the table routine can reach the caller here.
void EngUnlockSurface(SURFOBJ* pso) { Now().UnlockSurface(pso); }
BOOL EngEraseSurface(SURFOBJ* pso, RECTL* prcl, ULONG iColor) {
  return Now().EraseSurface(pso, prcl, iColor);
}
HPALETTE EngCreatePalette(ULONG iMode, ULONG cColors, ULONG* pulColors, FLONG flRed, FLONG flGreen,
                          FLONG flBlue) {
  return Now().CreatePalette(iMode, cColors, pulColors, flRed, flGreen, flBlue);
}
BOOL EngDeletePalette(HPALETTE hpal) { return Now().DeletePalette(hpal); }
// The arguments are forwarded unchanged and in the same order; checking and setting the last error
// are left to the routine in the table.
BOOL EngBitBlt(SURFOBJ* psoTrg, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo,
               RECTL* prclTrg, POINTL* pptlSrc, POINTL* pptlMask, BRUSHOBJ* pbo, POINTL* pptlBrush,
               ROP4 rop4) {
  return Now().BitBlt(psoTrg, psoSrc, psoMask, pco, pxlo, prclTrg, pptlSrc, pptlMask, pbo,
                      pptlBrush, rop4);
}
BOOL EngCopyBits(SURFOBJ* psoDest, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclDest,
                 POINTL* pptlSrc) {
  return Now().CopyBits(psoDest, psoSrc, pco, pxlo, prclDest, pptlSrc);
}
BOOL EngStretchBlt(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo,
                   COLORADJUSTMENT* pca, POINTL* pptlHTOrg, RECTL* prclDest, RECTL* prclSrc,
                   POINTL* pptlMask, ULONG iMode) {
  return Now().StretchBlt(psoDest, psoSrc, psoMask, pco, pxlo, pca, pptlHTOrg, prclDest, prclSrc,
                          pptlMask, iMode);
}
// This wrapper takes its ROP as a DWORD, while EngBitBlt takes a ROP4; both are passed on
// unchanged.
BOOL EngStretchBltROP(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco,
                      XLATEOBJ* pxlo, COLORADJUSTMENT* pca, POINTL* pptlHTOrg, RECTL* prclDest,
                      RECTL* prclSrc, POINTL* pptlMask, ULONG iMode, BRUSHOBJ* pbo, DWORD rop4) {
  return Now().StretchBltROP(psoDest, psoSrc, psoMask, pco, pxlo, pca, pptlHTOrg, prclDest,
                             prclSrc, pptlMask, iMode, pbo, rop4);
}
BOOL EngPlgBlt(SURFOBJ* psoTrg, SURFOBJ* psoSrc, SURFOBJ* psoMsk, CLIPOBJ* pco, XLATEOBJ* pxlo,
               COLORADJUSTMENT* pca, POINTL* pptlBrushOrg, POINTFIX* pptfx, RECTL* prcl,
               POINTL* pptl, ULONG iMode) {
  return Now().PlgBlt(psoTrg, psoSrc, psoMsk, pco, pxlo, pca, pptlBrushOrg, pptfx, prcl, pptl,
                      iMode);
}
BOOL EngAlphaBlend(SURFOBJ* psoDest, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclDest,
                   RECTL* prclSrc, BLENDOBJ* pBlendObj) {
  return Now().AlphaBlend(psoDest, psoSrc, pco, pxlo, prclDest, prclSrc, pBlendObj);
}
BOOL EngGradientFill(SURFOBJ* psoDest, CLIPOBJ* pco, XLATEOBJ* pxlo, TRIVERTEX* pVertex,
                     ULONG nVertex, PVOID pMesh, ULONG nMesh, RECTL* prclExtents,
                     POINTL* pptlDitherOrg, ULONG ulMode) {
  return Now().GradientFill(psoDest, pco, pxlo, pVertex, nVertex, pMesh, nMesh, prclExtents,
                            pptlDitherOrg, ulMode);
}
// bCalledFromBitBlt is forwarded as given; this layer does not read it.
BOOL EngTransparentBlt(SURFOBJ* psoDst, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo,
                       RECTL* prclDst, RECTL* prclSrc, ULONG TransColor, ULONG bCalledFromBitBlt) {
  return Now().TransparentBlt(psoDst, psoSrc, pco, pxlo, prclDst, prclSrc, TransColor,
                              bCalledFromBitBlt);
}
BOOL EngLineTo(SURFOBJ* pso, CLIPOBJ* pco, BRUSHOBJ* pbo, LONG x1, LONG y1, LONG x2, LONG y2,
               RECTL* prclBounds, MIX mix) {
  return Now().LineTo(pso, pco, pbo, x1, y1, x2, y2, prclBounds, mix);
}
BOOL EngStrokePath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo, BRUSHOBJ* pbo,
                   POINTL* pptlBrushOrg, LINEATTRS* plineattrs, MIX mix) {
  return Now().StrokePath(pso, ppo, pco, pxo, pbo, pptlBrushOrg, plineattrs, mix);
}
BOOL EngFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* pptlBrushOrg,
                 MIX mix, FLONG flOptions) {
  return Now().FillPath(pso, ppo, pco, pbo, pptlBrushOrg, mix, flOptions);
}
BOOL EngStrokeAndFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo,
                          BRUSHOBJ* pboStroke, LINEATTRS* plineattrs, BRUSHOBJ* pboFill,
                          POINTL* pptlBrushOrg, MIX mixFill, FLONG flOptions) {
  return Now().StrokeAndFillPath(pso, ppo, pco, pxo, pboStroke, plineattrs, pboFill, pptlBrushOrg,
                                 mixFill, flOptions);
}
BOOL EngPaint(SURFOBJ* pso, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* pptlBrushOrg, MIX mix) {
  return Now().Paint(pso, pco, pbo, pptlBrushOrg, mix);
}
// This is the last entry point; its table member is the last one in kEngine.
BOOL EngTextOut(SURFOBJ* pso, STROBJ* pstro, FONTOBJ* pfo, CLIPOBJ* pco, RECTL* prclExtra,
                RECTL* prclOpaque, BRUSHOBJ* pboFore, BRUSHOBJ* pboOpaque, POINTL* pptlOrg,
                MIX mix) {
  return Now().TextOut(pso, pstro, pfo, pco, prclExtra, prclOpaque, pboFore, pboOpaque, pptlOrg,
                       mix);
}

}  // extern "C"
