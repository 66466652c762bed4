// The engine's services a printer driver calls: surfaces and palettes, the
// drawing routines, and the services of the objects the engine hands out.
// Every drawing routine clips to the destination surface, to the clip
// object and to its source and mask surfaces; it returns TRUE, or FALSE with
// the thread's last error set.
//
// The Eng* functions (not the object services) go through one table of
// function pointers, EngineServices, so that a different implementation
// (a recorder) can stand in for the drawing engine.
#pragma once

#include "platform/gdi/objects.h"
#include "platform/gdi/rop.h"
#include "platform/gdi/types.h"

inline constexpr ULONG FL_ZERO_MEMORY = 0x00000001;

// Kinds of transform (XFORMOBJ_iGetXform).
inline constexpr ULONG GX_IDENTITY = 0;
inline constexpr ULONG GX_OFFSET = 1;
inline constexpr ULONG GX_SCALE = 2;
inline constexpr ULONG GX_GENERAL = 3;

extern "C" {

// --- Memory -------------------------------------------------------------------
PVOID EngAllocMem(ULONG fl, ULONG cj, ULONG tag);
void EngFreeMem(PVOID pv);

// --- Surfaces and palettes ----------------------------------------------------
// lWidth is the stride in bytes (0: the smallest stride rounded up to 4 bytes);
// without BMF_TOPDOWN the first row in memory is the bottom one.
HBITMAP EngCreateBitmap(SIZEL sizl, LONG lWidth, ULONG iFormat, FLONG fl, PVOID pvBits);
BOOL EngAssociateSurface(HSURF hsurf, HDEV hdev, FLONG flHooks);
BOOL EngDeleteSurface(HSURF hsurf);
SURFOBJ* EngLockSurface(HSURF hsurf);
void EngUnlockSurface(SURFOBJ* pso);
BOOL EngEraseSurface(SURFOBJ* pso, RECTL* prcl, ULONG iColor);
// pulColors of PAL_INDEXED are 0x00BBGGRR values (red in the low byte).
HPALETTE EngCreatePalette(ULONG iMode, ULONG cColors, ULONG* pulColors, FLONG flRed, FLONG flGreen,
                          FLONG flBlue);
BOOL EngDeletePalette(HPALETTE hpal);

// --- Drawing ------------------------------------------------------------------
BOOL EngBitBlt(SURFOBJ* psoTrg, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo,
               RECTL* prclTrg, POINTL* pptlSrc, POINTL* pptlMask, BRUSHOBJ* pbo, POINTL* pptlBrush,
               ROP4 rop4);
BOOL EngCopyBits(SURFOBJ* psoDest, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclDest,
                 POINTL* pptlSrc);
BOOL EngStretchBlt(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo,
                   COLORADJUSTMENT* pca, POINTL* pptlHTOrg, RECTL* prclDest, RECTL* prclSrc,
                   POINTL* pptlMask, ULONG iMode);
BOOL EngStretchBltROP(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco,
                      XLATEOBJ* pxlo, COLORADJUSTMENT* pca, POINTL* pptlHTOrg, RECTL* prclDest,
                      RECTL* prclSrc, POINTL* pptlMask, ULONG iMode, BRUSHOBJ* pbo, DWORD rop4);
BOOL EngPlgBlt(SURFOBJ* psoTrg, SURFOBJ* psoSrc, SURFOBJ* psoMsk, CLIPOBJ* pco, XLATEOBJ* pxlo,
               COLORADJUSTMENT* pca, POINTL* pptlBrushOrg, POINTFIX* pptfx, RECTL* prcl,
               POINTL* pptl, ULONG iMode);
BOOL EngAlphaBlend(SURFOBJ* psoDest, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclDest,
                   RECTL* prclSrc, BLENDOBJ* pBlendObj);
BOOL EngGradientFill(SURFOBJ* psoDest, CLIPOBJ* pco, XLATEOBJ* pxlo, TRIVERTEX* pVertex,
                     ULONG nVertex, PVOID pMesh, ULONG nMesh, RECTL* prclExtents,
                     POINTL* pptlDitherOrg, ULONG ulMode);
BOOL EngTransparentBlt(SURFOBJ* psoDst, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo,
                       RECTL* prclDst, RECTL* prclSrc, ULONG TransColor, ULONG bCalledFromBitBlt);
BOOL EngLineTo(SURFOBJ* pso, CLIPOBJ* pco, BRUSHOBJ* pbo, LONG x1, LONG y1, LONG x2, LONG y2,
               RECTL* prclBounds, MIX mix);
BOOL EngStrokePath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo, BRUSHOBJ* pbo,
                   POINTL* pptlBrushOrg, LINEATTRS* plineattrs, MIX mix);
BOOL EngFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* pptlBrushOrg,
                 MIX mix, FLONG flOptions);
BOOL EngStrokeAndFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo,
                          BRUSHOBJ* pboStroke, LINEATTRS* plineattrs, BRUSHOBJ* pboFill,
                          POINTL* pptlBrushOrg, MIX mixFill, FLONG flOptions);
BOOL EngPaint(SURFOBJ* pso, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* pptlBrushOrg, MIX mix);
BOOL EngTextOut(SURFOBJ* pso, STROBJ* pstro, FONTOBJ* pfo, CLIPOBJ* pco, RECTL* prclExtra,
                RECTL* prclOpaque, BRUSHOBJ* pboFore, BRUSHOBJ* pboOpaque, POINTL* pptlOrg,
                MIX mix);

// --- Object services ----------------------------------------------------------
ULONG CLIPOBJ_cEnumStart(CLIPOBJ* pco, BOOL bAll, ULONG iType, ULONG iDirection, ULONG cLimit);
BOOL CLIPOBJ_bEnum(CLIPOBJ* pco, ULONG cj, ULONG* pul);
ULONG XLATEOBJ_iXlate(XLATEOBJ* pxlo, ULONG iColor);
ULONG* XLATEOBJ_piVector(XLATEOBJ* pxlo);
ULONG XLATEOBJ_cGetPalette(XLATEOBJ* pxlo, ULONG iPal, ULONG cPal, ULONG* pPal);
void STROBJ_vEnumStart(STROBJ* pstro);
BOOL STROBJ_bEnum(STROBJ* pstro, ULONG* pc, GLYPHPOS** ppgpos);
BOOL STROBJ_bEnumPositionsOnly(STROBJ* pstro, ULONG* pc, GLYPHPOS** ppgpos);
ULONG FONTOBJ_cGetGlyphs(FONTOBJ* pfo, ULONG iMode, ULONG cGlyph, HGLYPH* phg, PVOID* ppvGlyph);
void PATHOBJ_vEnumStart(PATHOBJ* ppo);
BOOL PATHOBJ_bEnum(PATHOBJ* ppo, PATHDATA* ppd);
void PATHOBJ_vGetBounds(PATHOBJ* ppo, RECTFX* prectfx);
// The transform's matrix; returns its kind (GX_*), GX_GENERAL for an unknown object.
ULONG XFORMOBJ_iGetXform(XFORMOBJ* pxo, XFORML* pxform);

}  // extern "C"

namespace zk::gdi {

// The engine routines behind the Eng* functions.
struct EngineServices {
  decltype(&EngCreateBitmap) CreateBitmap;
  decltype(&EngAssociateSurface) AssociateSurface;
  decltype(&EngDeleteSurface) DeleteSurface;
  decltype(&EngLockSurface) LockSurface;
  decltype(&EngUnlockSurface) UnlockSurface;
  decltype(&EngEraseSurface) EraseSurface;
  decltype(&EngCreatePalette) CreatePalette;
  decltype(&EngDeletePalette) DeletePalette;
  decltype(&EngBitBlt) BitBlt;
  decltype(&EngCopyBits) CopyBits;
  decltype(&EngStretchBlt) StretchBlt;
  decltype(&EngStretchBltROP) StretchBltROP;
  decltype(&EngPlgBlt) PlgBlt;
  decltype(&EngAlphaBlend) AlphaBlend;
  decltype(&EngGradientFill) GradientFill;
  decltype(&EngTransparentBlt) TransparentBlt;
  decltype(&EngLineTo) LineTo;
  decltype(&EngStrokePath) StrokePath;
  decltype(&EngFillPath) FillPath;
  decltype(&EngStrokeAndFillPath) StrokeAndFillPath;
  decltype(&EngPaint) Paint;
  decltype(&EngTextOut) TextOut;
};

// The engine's own routines.
const EngineServices& DrawingEngine();
// The table the Eng* functions call now.
const EngineServices& CurrentEngineServices();
// Substitutes a table for the whole process; nullptr restores the engine's
// own. The table must outlive its use.
void SetEngineServices(const EngineServices* services);

}  // namespace zk::gdi
