// The driver functions GDI calls through the driver's function table, with
// the engine's parameter lists. None of them lets an exception out: a failure
// is the function's failure value with the thread's last error set.
#pragma once

#include "platform/gdi/driver_interface.h"
#include "platform/gdi/objects.h"
#include "platform/sync/handle.h"

extern "C" {

// --- Driver ---------------------------------------------------------------------
// Nothing to undo: the driver keeps no state of its own. Also exported.
void DrvDisableDriver();

// --- Device -------------------------------------------------------------------
DHPDEV DrvEnablePDEV(DEVMODEW* pdm, LPWSTR pwszLogAddress, ULONG cPat, HSURF* phsurfPatterns, ULONG cjCaps,
                     ULONG* pdevcaps, ULONG cjDevInfo, DEVINFO* pdi, HDEV hdev, LPWSTR pwszDeviceName,
                     HANDLE hDriver);
// Stores hdev in the device record only when the handle passes the record check; otherwise it does
// nothing.
void DrvCompletePDEV(DHPDEV dhpdev, HDEV hdev);
// FALSE when either handle fails the record check. Otherwise it closes any open page on the old
// device and flushes its output. It then carries the page number, total pages, output name, a
// non-empty document name, a non-zero job id and the output state over to the new device.
BOOL DrvResetPDEV(DHPDEV dhpdevOld, DHPDEV dhpdevNew);
// Frees the surface and palette, then clears both signatures before deleting the record, so a
// later call with the same handle fails the record check.
void DrvDisablePDEV(DHPDEV dhpdev);
// Any existing surface is destroyed first. A failed creation gives null with
// ERROR_NOT_ENOUGH_MEMORY; otherwise the print processor is checked before the surface is
// returned.
HSURF DrvEnableSurface(DHPDEV dhpdev);
void DrvDisableSurface(DHPDEV dhpdev);
// Does nothing.
void DrvSynchronize(DHPDEV dhpdev, RECTL* prcl);
// Does nothing.
void DrvSynchronizeSurface(SURFOBJ* pso, RECTL* prcl, FLONG fl);

// --- Drawing hooks --------------------------------------------------------------
BOOL DrvBitBlt(SURFOBJ* psoTrg, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclTrg,
               POINTL* pptlSrc, POINTL* pptlMask, BRUSHOBJ* pbo, POINTL* pptlBrush, ROP4 rop4);
BOOL DrvStretchBlt(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo,
                   COLORADJUSTMENT* pca, POINTL* pptlHTOrg, RECTL* prclDest, RECTL* prclSrc, POINTL* pptlMask,
                   ULONG iMode);
BOOL DrvCopyBits(SURFOBJ* psoDest, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclDest,
                 POINTL* pptlSrc);
BOOL DrvAlphaBlend(SURFOBJ* psoDest, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclDest,
                   RECTL* prclSrc, BLENDOBJ* pBlendObj);
BOOL DrvGradientFill(SURFOBJ* psoDest, CLIPOBJ* pco, XLATEOBJ* pxlo, TRIVERTEX* pVertex, ULONG nVertex,
                     PVOID pMesh, ULONG nMesh, RECTL* prclExtents, POINTL* pptlDitherOrg, ULONG ulMode);
BOOL DrvPlgBlt(SURFOBJ* psoTrg, SURFOBJ* psoSrc, SURFOBJ* psoMsk, CLIPOBJ* pco, XLATEOBJ* pxlo,
               COLORADJUSTMENT* pca, POINTL* pptlBrushOrg, POINTFIX* pptfx, RECTL* prcl, POINTL* pptl,
               ULONG iMode);
BOOL DrvStretchBltROP(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo,
                      COLORADJUSTMENT* pca, POINTL* pptlHTOrg, RECTL* prclDest, RECTL* prclSrc,
                      POINTL* pptlMask, ULONG iMode, BRUSHOBJ* pbo, DWORD rop4);
BOOL DrvTransparentBlt(SURFOBJ* psoDst, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclDst,
                       RECTL* prclSrc, ULONG iTransColor, ULONG ulReserved);
BOOL DrvTextOut(SURFOBJ* pso, STROBJ* pstro, FONTOBJ* pfo, CLIPOBJ* pco, RECTL* prclExtra, RECTL* prclOpaque,
                BRUSHOBJ* pboFore, BRUSHOBJ* pboOpaque, POINTL* pptlOrg, MIX mix);
BOOL DrvPaint(SURFOBJ* pso, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* pptlBrushOrg, MIX mix);
BOOL DrvFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* pptlBrushOrg, MIX mix,
                 FLONG flOptions);
BOOL DrvStrokeAndFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo, BRUSHOBJ* pboStroke,
                          LINEATTRS* plineattrs, BRUSHOBJ* pboFill, POINTL* pptlBrushOrg, MIX mixFill,
                          FLONG flOptions);
BOOL DrvLineTo(SURFOBJ* pso, CLIPOBJ* pco, BRUSHOBJ* pbo, LONG x1, LONG y1, LONG x2, LONG y2,
               RECTL* prclBounds, MIX mix);
BOOL DrvStrokePath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo, BRUSHOBJ* pbo,
                   POINTL* pptlBrushOrg, LINEATTRS* plineattrs, MIX mix);

// --- Fonts ----------------------------------------------------------------------
ULONG DrvGetGlyphMode(DHPDEV dhpdev, FONTOBJ* pfo);
PVOID DrvQueryFont(DHPDEV dhpdev, ULONG_PTR iFile, ULONG iFace, ULONG_PTR* pid);
PVOID DrvQueryFontTree(DHPDEV dhpdev, ULONG_PTR iFile, ULONG iFace, ULONG iMode, ULONG_PTR* pid);
LONG DrvQueryFontData(DHPDEV dhpdev, FONTOBJ* pfo, ULONG iMode, HGLYPH hg, GLYPHDATA* pgd, PVOID pv,
                      ULONG cjSize);

// --- Document -------------------------------------------------------------------
BOOL DrvStartDoc(SURFOBJ* pso, LPWSTR pwszDocName, DWORD dwJobId);
// Every document call returns FALSE when the surface's device fails the record check. On the
// device's first page this call writes the job header and marks the job as started; every page
// marks a page open and restarts at band 0.
BOOL DrvStartPage(SURFOBJ* pso);
// The band is separated only when it was drawn on an engine bitmap surface. Then the end of the
// side is written, the page is marked sent and the output is flushed.
BOOL DrvSendPage(SURFOBJ* pso);
// The end-of-job record is written only when a page started the job; the page counters and
// document flags are then reset to 0.
BOOL DrvEndDoc(SURFOBJ* pso, FLONG fl);
// Starts band 0 and writes its origin when pptl is not null.
BOOL DrvStartBanding(SURFOBJ* pso, POINTL* pptl);
// Moves to the next band, or ends the page and reports (-1, -1) once the last band is done.
BOOL DrvNextBand(SURFOBJ* pso, POINTL* pptl);

// --- Escapes --------------------------------------------------------------------
ULONG DrvEscape(SURFOBJ* pso, ULONG iEsc, ULONG cjIn, PVOID pvIn, ULONG cjOut, PVOID pvOut);

}  // extern "C"
