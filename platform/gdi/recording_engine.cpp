/*
 * Records the drawing calls the engine makes. It installs a copy of the current table of engine
 * routines with 14 entries replaced by logging routines. Each logging routine turns its raw GDI
 * arguments into value records through the Recorded helpers, copying what the pointers point to.
 * It appends the resulting EngineCall under one lock, then either forwards to the table that was
 * current at construction or draws nothing and reports success. The table holds plain function
 * pointers, so the routines reach the recorder through a file-level active pointer. Construction
 * sets that pointer and installs the table; destruction restores the previous table and clears the
 * pointer; a second recorder at the same time is refused. The rest prints records: one operator<<
 * per record type, and one for EngineCall that lists only the fields a call has.
 */
#include "platform/gdi/recording_engine.h"

#include <cstdint>
#include <cstring>
#include <iomanip>
#include <mutex>
#include <ostream>
#include <stdexcept>
#include <utility>

namespace zk::gdi::recording {
namespace {

// The table holds plain function pointers, so its routines find the live
// recorder here. One lock guards it and every recorder's log.
std::mutex& Lock() {
  // A function-local static is created on first use, so the lock exists before any recorder or
  // routine needs it.
  static std::mutex m;
  return m;
}
RecordingEngine* active = nullptr;  // guarded by Lock()

// Copies the raw storage of a FLOAT_LONG, whichever member it holds, so the value is kept bit for
// bit. Printing later decides whether to read it as a float or a LONG.
LONG Bits(const FLOAT_LONG& v) {
  LONG l;
  std::memcpy(&l, &v, sizeof l);
  return l;
}

// The 28.4 fixed-point values are kept as they are, not converted to pixels.
Rect FromFix(const RECTFX& r) { return {r.xLeft, r.yTop, r.xRight, r.yBottom}; }

// Only the path's flags, curve count and bounds are kept; the points themselves are not
// enumerated.
std::optional<Path> RecordedPath(PATHOBJ* ppo) {
  if (ppo == nullptr) return std::nullopt;
  RECTFX b{};
  PATHOBJ_vGetBounds(ppo, &b);
  return Path{ppo->fl, ppo->cCurves, FromFix(b)};
}

std::optional<Transform> RecordedTransform(XFORMOBJ* pxo) {
  if (pxo == nullptr) return std::nullopt;
  XFORML m{};
  // XFORMOBJ_iGetXform fills m; its return value is not used.
  XFORMOBJ_iGetXform(pxo, &m);
  return Transform{m.eM11, m.eM12, m.eM21, m.eM22, m.eDx, m.eDy};
}

// The width and style state are kept as raw bits through Bits. cstyle style entries are copied
// only when pstyle is non-null; otherwise the style list stays empty.
std::optional<LineAttrs> RecordedLineAttrs(const LINEATTRS* la) {
  if (la == nullptr) return std::nullopt;
  LineAttrs out{la->fl, la->iJoin, la->iEndCap, Bits(la->elWidth), la->eMiterLimit, {},
                Bits(la->elStyleState)};
  if (la->pstyle != nullptr) {
    for (ULONG i = 0; i < la->cstyle; ++i) out.style.push_back(Bits(la->pstyle[i]));
  }
  return out;
}

std::optional<Blend> RecordedBlend(const BLENDOBJ* bo) {
  if (bo == nullptr) return std::nullopt;
  const BLENDFUNCTION& f = bo->BlendFunction;
  return Blend{f.BlendOp, f.BlendFlags, f.SourceConstantAlpha, f.AlphaFormat};
}

// n vertices are read from v. A null pointer gives no record even when n is zero, while a non-null
// pointer with n zero gives an empty list.
std::optional<std::vector<Vertex>> RecordedVertices(const TRIVERTEX* v, ULONG n) {
  if (v == nullptr) return std::nullopt;
  std::vector<Vertex> out;
  for (ULONG i = 0; i < n; ++i) {
    out.push_back({v[i].x, v[i].y, v[i].Red, v[i].Green, v[i].Blue, v[i].Alpha});
  }
  return out;
}

// The mesh's size depends on the mode; an unknown mode's mesh cannot be read.
std::optional<std::vector<ULONG>> RecordedMesh(const void* mesh, ULONG n, ULONG mode) {
  // Rectangle modes take two ULONG indexes per mesh element and triangles take three. For example,
  // 4 triangles are copied as 12 ULONGs. Any other mode leaves per at 0, which yields no record.
  std::size_t per = 0;
  if (mode == GRADIENT_FILL_RECT_H || mode == GRADIENT_FILL_RECT_V) per = 2;
  if (mode == GRADIENT_FILL_TRIANGLE) per = 3;
  if (mesh == nullptr || per == 0) return std::nullopt;
  const auto* indexes = static_cast<const ULONG*>(mesh);
  return std::vector<ULONG>(indexes, indexes + per * n);
}

// Reading positions through the enumerator moves it, so it is left at the
// start again for the engine.
std::optional<Text> RecordedText(STROBJ* pstro) {
  if (pstro == nullptr) return std::nullopt;
  // The background rectangle is an embedded member, so Recorded always has a value to dereference.
  Text out{pstro->cGlyphs, *Recorded(&pstro->rclBkGround), {}};
  // When the glyph positions come as an array, they are read directly and the enumerator is never
  // touched.
  if (pstro->pgp != nullptr) {
    for (ULONG i = 0; i < pstro->cGlyphs; ++i) {
      out.positions.push_back(*Recorded(&pstro->pgp[i].ptl));
    }
    return out;
  }
  STROBJ_vEnumStart(pstro);
  BOOL more = TRUE;
  while (more) {
    ULONG count = 0;
    GLYPHPOS* batch = nullptr;
    // A FALSE return still delivers a last batch, so that batch is copied before the loop ends.
    more = STROBJ_bEnumPositionsOnly(pstro, &count, &batch);
    // A batch pointer left null adds nothing, whatever count says.
    for (ULONG i = 0; batch != nullptr && i < count; ++i) {
      out.positions.push_back(*Recorded(&batch[i].ptl));
    }
  }
  // This restart leaves the string at its first batch for the routine that draws it after logging.
  STROBJ_vEnumStart(pstro);
  return out;
}

std::optional<Font> RecordedFont(const FONTOBJ* pfo) {
  if (pfo == nullptr) return std::nullopt;
  // Only the font's unique value and type flags are kept, not its glyph data.
  return Font{pfo->iUniq, pfo->flFontType};
}

// prclExtra is a run of rectangles closed by an all-zero one.
std::optional<std::vector<Rect>> RecordedExtraRects(const RECTL* r) {
  if (r == nullptr) return std::nullopt;
  std::vector<Rect> out;
  // The all-zero terminator itself is not stored. A non-null r must point at a run that ends in
  // one, or the scan reads past it.
  for (; !(r->left == 0 && r->top == 0 && r->right == 0 && r->bottom == 0); ++r) {
    out.push_back(*Recorded(r));
  }
  return out;
}

}  // namespace

// Its static members are the routines placed in the recorder's table. They reach the recorder's
// log, previous table and forwarding mode through the active pointer.
class RecordingEngineAccess {
 public:
  // Logs the call; returns the table to hand it on to, or nullptr to draw
  // nothing.
  static const EngineServices* Log(EngineCall call) {
    // The lock is held for the append and the forwarding decision only; it is released before any
    // drawing routine runs.
    std::lock_guard lock(Lock());
    // With no recorder installed the call is not logged but still drawn by the drawing engine, so
    // a call that began while the recorder was ending still draws.
    if (active == nullptr) return &DrawingEngine();  // only a call racing the recorder's end
    active->calls_.push_back(std::move(call));
    // kDraw hands the call to the table that was current at construction. Any other mode returns
    // nullptr so the caller draws nothing.
    return active->forwarding_ == Forwarding::kDraw ? active->previous_ : nullptr;
  }

  static BOOL BitBlt(SURFOBJ* psoTrg, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco,
                     XLATEOBJ* pxlo, RECTL* prclTrg, POINTL* pptlSrc, POINTL* pptlMask,
                     BRUSHOBJ* pbo, POINTL* pptlBrush, ROP4 rop4) {
    // Every pointer argument is copied into the record before the call is handed on, so the log
    // shows the arguments as the routine received them. The brush is recorded only by its solid
    // colour.
    const EngineServices* next = Log({.routine = Routine::kBitBlt,
                                      .target = Recorded(psoTrg),
                                      .source = Recorded(psoSrc),
                                      .mask = Recorded(psoMask),
                                      .clip = Recorded(pco),
                                      .xlate = Recorded(pxlo),
                                      .origin = Recorded(pptlBrush),
                                      .destRect = Recorded(prclTrg),
                                      .sourcePoint = Recorded(pptlSrc),
                                      .maskPoint = Recorded(pptlMask),
                                      .rop4 = rop4,
                                      .brushColor = Recorded(pbo)});
    // When drawing is off, the call reports success without touching the surface.
    return next == nullptr ? TRUE
                           : next->BitBlt(psoTrg, psoSrc, psoMask, pco, pxlo, prclTrg, pptlSrc,
                                          pptlMask, pbo, pptlBrush, rop4);
  }

  static BOOL CopyBits(SURFOBJ* psoDest, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo,
                       RECTL* prclDest, POINTL* pptlSrc) {
    // CopyBits has no mask, brush or ROP, so only surfaces, clip, translation, destination
    // rectangle and source point are kept.
    const EngineServices* next = Log({.routine = Routine::kCopyBits,
                                      .target = Recorded(psoDest),
                                      .source = Recorded(psoSrc),
                                      .clip = Recorded(pco),
                                      .xlate = Recorded(pxlo),
                                      .destRect = Recorded(prclDest),
                                      .sourcePoint = Recorded(pptlSrc)});
    return next == nullptr ? TRUE
                           : next->CopyBits(psoDest, psoSrc, pco, pxlo, prclDest, pptlSrc);
  }

  static BOOL StretchBlt(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco,
                         XLATEOBJ* pxlo, COLORADJUSTMENT* pca, POINTL* pptlHTOrg,
                         RECTL* prclDest, RECTL* prclSrc, POINTL* pptlMask, ULONG iMode) {
    // The halftone origin is stored in the shared origin field, and the stretch mode in mode.
    const EngineServices* next = Log({.routine = Routine::kStretchBlt,
                                      .target = Recorded(psoDest),
                                      .source = Recorded(psoSrc),
                                      .mask = Recorded(psoMask),
                                      .clip = Recorded(pco),
                                      .xlate = Recorded(pxlo),
                                      .colorAdjustment = Recorded(pca),
                                      .origin = Recorded(pptlHTOrg),
                                      .destRect = Recorded(prclDest),
                                      .sourceRect = Recorded(prclSrc),
                                      .maskPoint = Recorded(pptlMask),
                                      .mode = iMode});
    return next == nullptr ? TRUE
                           : next->StretchBlt(psoDest, psoSrc, psoMask, pco, pxlo, pca, pptlHTOrg,
                                              prclDest, prclSrc, pptlMask, iMode);
  }

  static BOOL StretchBltROP(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco,
                            XLATEOBJ* pxlo, COLORADJUSTMENT* pca, POINTL* pptlHTOrg,
                            RECTL* prclDest, RECTL* prclSrc, POINTL* pptlMask, ULONG iMode,
                            BRUSHOBJ* pbo, DWORD rop4) {
    // Alongside the StretchBlt fields, this variant keeps the ROP4 and the brush's solid colour.
    const EngineServices* next = Log({.routine = Routine::kStretchBltROP,
                                      .target = Recorded(psoDest),
                                      .source = Recorded(psoSrc),
                                      .mask = Recorded(psoMask),
                                      .clip = Recorded(pco),
                                      .xlate = Recorded(pxlo),
                                      .colorAdjustment = Recorded(pca),
                                      .origin = Recorded(pptlHTOrg),
                                      .destRect = Recorded(prclDest),
                                      .sourceRect = Recorded(prclSrc),
                                      .maskPoint = Recorded(pptlMask),
                                      .mode = iMode,
                                      .rop4 = rop4,
                                      .brushColor = Recorded(pbo)});
    return next == nullptr ? TRUE
                           : next->StretchBltROP(psoDest, psoSrc, psoMask, pco, pxlo, pca,
                                                 pptlHTOrg, prclDest, prclSrc, pptlMask, iMode,
                                                 pbo, rop4);
  }

  static BOOL PlgBlt(SURFOBJ* psoTrg, SURFOBJ* psoSrc, SURFOBJ* psoMsk, CLIPOBJ* pco,
                     XLATEOBJ* pxlo, COLORADJUSTMENT* pca, POINTL* pptlBrushOrg, POINTFIX* pptfx,
                     RECTL* prcl, POINTL* pptl, ULONG iMode) {
    // The three corners upper-left, upper-right and lower-left are copied only when the array is
    // present; a null pptfx leaves the field empty.
    std::optional<std::array<FixPoint, 3>> corners;
    if (pptfx != nullptr) {
      corners = {{{pptfx[0].x, pptfx[0].y}, {pptfx[1].x, pptfx[1].y}, {pptfx[2].x, pptfx[2].y}}};
    }
    // PlgBlt has no destination rectangle; the corners stand in for it, and prcl is stored as the
    // source rectangle.
    const EngineServices* next = Log({.routine = Routine::kPlgBlt,
                                      .target = Recorded(psoTrg),
                                      .source = Recorded(psoSrc),
                                      .mask = Recorded(psoMsk),
                                      .clip = Recorded(pco),
                                      .xlate = Recorded(pxlo),
                                      .colorAdjustment = Recorded(pca),
                                      .origin = Recorded(pptlBrushOrg),
                                      .sourceRect = Recorded(prcl),
                                      .maskPoint = Recorded(pptl),
                                      .parallelogram = corners,
                                      .mode = iMode});
    return next == nullptr ? TRUE
                           : next->PlgBlt(psoTrg, psoSrc, psoMsk, pco, pxlo, pca, pptlBrushOrg,
                                          pptfx, prcl, pptl, iMode);
  }

  static BOOL AlphaBlend(SURFOBJ* psoDest, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo,
                         RECTL* prclDest, RECTL* prclSrc, BLENDOBJ* pBlendObj) {
    // The blend function is copied out of the BLENDOBJ so the record does not point into it.
    const EngineServices* next = Log({.routine = Routine::kAlphaBlend,
                                      .target = Recorded(psoDest),
                                      .source = Recorded(psoSrc),
                                      .clip = Recorded(pco),
                                      .xlate = Recorded(pxlo),
                                      .destRect = Recorded(prclDest),
                                      .sourceRect = Recorded(prclSrc),
                                      .blend = RecordedBlend(pBlendObj)});
    return next == nullptr ? TRUE
                           : next->AlphaBlend(psoDest, psoSrc, pco, pxlo, prclDest, prclSrc,
                                              pBlendObj);
  }

  static BOOL GradientFill(SURFOBJ* psoDest, CLIPOBJ* pco, XLATEOBJ* pxlo, TRIVERTEX* pVertex,
                           ULONG nVertex, PVOID pMesh, ULONG nMesh, RECTL* prclExtents,
                           POINTL* pptlDitherOrg, ULONG ulMode) {
    // ulMode is kept as mode and is also what RecordedMesh uses to size the mesh; an unknown mode
    // keeps the vertices but not the mesh.
    const EngineServices* next = Log({.routine = Routine::kGradientFill,
                                      .target = Recorded(psoDest),
                                      .clip = Recorded(pco),
                                      .xlate = Recorded(pxlo),
                                      .origin = Recorded(pptlDitherOrg),
                                      .destRect = Recorded(prclExtents),
                                      .mode = ulMode,
                                      .vertices = RecordedVertices(pVertex, nVertex),
                                      .mesh = RecordedMesh(pMesh, nMesh, ulMode)});
    return next == nullptr ? TRUE
                           : next->GradientFill(psoDest, pco, pxlo, pVertex, nVertex, pMesh, nMesh,
                                                prclExtents, pptlDitherOrg, ulMode);
  }

  static BOOL TransparentBlt(SURFOBJ* psoDst, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo,
                             RECTL* prclDst, RECTL* prclSrc, ULONG TransColor,
                             ULONG bCalledFromBitBlt) {
    // The transparent colour and the BitBlt flag are stored as plain values; neither is a pointer.
    const EngineServices* next = Log({.routine = Routine::kTransparentBlt,
                                      .target = Recorded(psoDst),
                                      .source = Recorded(psoSrc),
                                      .clip = Recorded(pco),
                                      .xlate = Recorded(pxlo),
                                      .destRect = Recorded(prclDst),
                                      .sourceRect = Recorded(prclSrc),
                                      .transparentColor = TransColor,
                                      .calledFromBitBlt = bCalledFromBitBlt});
    return next == nullptr ? TRUE
                           : next->TransparentBlt(psoDst, psoSrc, pco, pxlo, prclDst, prclSrc,
                                                  TransColor, bCalledFromBitBlt);
  }

  static BOOL LineTo(SURFOBJ* pso, CLIPOBJ* pco, BRUSHOBJ* pbo, LONG x1, LONG y1, LONG x2,
                     LONG y2, RECTL* prclBounds, MIX mix) {
    // The endpoints come as plain coordinates, so they are always recorded, unlike the optional
    // pointer fields.
    const EngineServices* next = Log({.routine = Routine::kLineTo,
                                      .target = Recorded(pso),
                                      .clip = Recorded(pco),
                                      .lineFrom = Point{x1, y1},
                                      .lineTo = Point{x2, y2},
                                      .bounds = Recorded(prclBounds),
                                      .mix = mix,
                                      .brushColor = Recorded(pbo)});
    return next == nullptr ? TRUE
                           : next->LineTo(pso, pco, pbo, x1, y1, x2, y2, prclBounds, mix);
  }

  static BOOL StrokePath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo, BRUSHOBJ* pbo,
                         POINTL* pptlBrushOrg, LINEATTRS* plineattrs, MIX mix) {
    // The path is kept only as flags, curve count and bounds; the transform and line attributes
    // are copied by value.
    const EngineServices* next = Log({.routine = Routine::kStrokePath,
                                      .target = Recorded(pso),
                                      .clip = Recorded(pco),
                                      .origin = Recorded(pptlBrushOrg),
                                      .mix = mix,
                                      .brushColor = Recorded(pbo),
                                      .path = RecordedPath(ppo),
                                      .transform = RecordedTransform(pxo),
                                      .lineAttrs = RecordedLineAttrs(plineattrs)});
    return next == nullptr ? TRUE
                           : next->StrokePath(pso, ppo, pco, pxo, pbo, pptlBrushOrg, plineattrs,
                                              mix);
  }

  static BOOL FillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, BRUSHOBJ* pbo,
                       POINTL* pptlBrushOrg, MIX mix, FLONG flOptions) {
    // The fill mode flags are stored in options.
    const EngineServices* next = Log({.routine = Routine::kFillPath,
                                      .target = Recorded(pso),
                                      .clip = Recorded(pco),
                                      .origin = Recorded(pptlBrushOrg),
                                      .mix = mix,
                                      .brushColor = Recorded(pbo),
                                      .options = flOptions,
                                      .path = RecordedPath(ppo)});
    return next == nullptr ? TRUE
                           : next->FillPath(pso, ppo, pco, pbo, pptlBrushOrg, mix, flOptions);
  }

  static BOOL StrokeAndFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo,
                                BRUSHOBJ* pboStroke, LINEATTRS* plineattrs, BRUSHOBJ* pboFill,
                                POINTL* pptlBrushOrg, MIX mixFill, FLONG flOptions) {
    // Only the fill mix is passed, so mix holds it. The stroke brush goes in brushColor and the
    // fill brush in fillBrushColor.
    const EngineServices* next = Log({.routine = Routine::kStrokeAndFillPath,
                                      .target = Recorded(pso),
                                      .clip = Recorded(pco),
                                      .origin = Recorded(pptlBrushOrg),
                                      .mix = mixFill,
                                      .brushColor = Recorded(pboStroke),
                                      .fillBrushColor = Recorded(pboFill),
                                      .options = flOptions,
                                      .path = RecordedPath(ppo),
                                      .transform = RecordedTransform(pxo),
                                      .lineAttrs = RecordedLineAttrs(plineattrs)});
    return next == nullptr ? TRUE
                           : next->StrokeAndFillPath(pso, ppo, pco, pxo, pboStroke, plineattrs,
                                                     pboFill, pptlBrushOrg, mixFill, flOptions);
  }

  static BOOL Paint(SURFOBJ* pso, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* pptlBrushOrg, MIX mix) {
    // Paint keeps only the target, clip, brush origin, mix and solid colour.
    const EngineServices* next = Log({.routine = Routine::kPaint,
                                      .target = Recorded(pso),
                                      .clip = Recorded(pco),
                                      .origin = Recorded(pptlBrushOrg),
                                      .mix = mix,
                                      .brushColor = Recorded(pbo)});
    return next == nullptr ? TRUE : next->Paint(pso, pco, pbo, pptlBrushOrg, mix);
  }

  static BOOL TextOut(SURFOBJ* pso, STROBJ* pstro, FONTOBJ* pfo, CLIPOBJ* pco, RECTL* prclExtra,
                      RECTL* prclOpaque, BRUSHOBJ* pboFore, BRUSHOBJ* pboOpaque, POINTL* pptlOrg,
                      MIX mix) {
    // The foreground brush goes in brushColor and the opaquing brush in fillBrushColor. Reading
    // the glyph positions restarts the string's enumeration before the call is handed on.
    const EngineServices* next = Log({.routine = Routine::kTextOut,
                                      .target = Recorded(pso),
                                      .clip = Recorded(pco),
                                      .origin = Recorded(pptlOrg),
                                      .mix = mix,
                                      .brushColor = Recorded(pboFore),
                                      .fillBrushColor = Recorded(pboOpaque),
                                      .text = RecordedText(pstro),
                                      .font = RecordedFont(pfo),
                                      .opaqueRect = Recorded(prclOpaque),
                                      .extraRects = RecordedExtraRects(prclExtra)});
    return next == nullptr ? TRUE
                           : next->TextOut(pso, pstro, pfo, pco, prclExtra, prclOpaque, pboFore,
                                           pboOpaque, pptlOrg, mix);
  }
};

std::string_view RoutineName(Routine routine) {
  // Names match the engine entry points the routines stand for.
  switch (routine) {
    case Routine::kBitBlt: return "EngBitBlt";
    case Routine::kCopyBits: return "EngCopyBits";
    case Routine::kStretchBlt: return "EngStretchBlt";
    case Routine::kStretchBltROP: return "EngStretchBltROP";
    case Routine::kPlgBlt: return "EngPlgBlt";
    case Routine::kAlphaBlend: return "EngAlphaBlend";
    case Routine::kGradientFill: return "EngGradientFill";
    case Routine::kTransparentBlt: return "EngTransparentBlt";
    case Routine::kLineTo: return "EngLineTo";
    case Routine::kStrokePath: return "EngStrokePath";
    case Routine::kFillPath: return "EngFillPath";
    case Routine::kStrokeAndFillPath: return "EngStrokeAndFillPath";
    case Routine::kPaint: return "EngPaint";
    case Routine::kTextOut: return "EngTextOut";
  }
  // Reached only for a value outside the enumeration.
  return "Eng?";
}

std::optional<Point> Recorded(const POINTL* p) {
  if (p == nullptr) return std::nullopt;
  return Point{p->x, p->y};
}

std::optional<Rect> Recorded(const RECTL* r) {
  if (r == nullptr) return std::nullopt;
  return Rect{r->left, r->top, r->right, r->bottom};
}

std::optional<Surface> Recorded(const SURFOBJ* so) {
  if (so == nullptr) return std::nullopt;
  // The handle, size in pixels and bitmap format are kept; the bits are not.
  return Surface{so->hsurf, so->sizlBitmap.cx, so->sizlBitmap.cy, so->iBitmapFormat};
}

std::optional<Clip> Recorded(const CLIPOBJ* co) {
  if (co == nullptr) return std::nullopt;
  // The bounds rectangle is an embedded member, so the dereference always has a value.
  return Clip{co->iDComplexity, *Recorded(&co->rclBounds)};
}

std::optional<Xlate> Recorded(const XLATEOBJ* xo) {
  if (xo == nullptr) return std::nullopt;
  Xlate out{xo->flXlate, xo->iSrcType, xo->iDstType, {}};
  // The colour table is copied, cEntries entries long, only when the flags say it is a table and
  // the pointer is set. Otherwise the record's table stays empty.
  if ((xo->flXlate & XO_TABLE) != 0 && xo->pulXlate != nullptr) {
    out.table.assign(xo->pulXlate, xo->pulXlate + xo->cEntries);
  }
  return out;
}

std::optional<ColorAdjustment> Recorded(const COLORADJUSTMENT* ca) {
  if (ca == nullptr) return std::nullopt;
  return ColorAdjustment{ca->caSize,           ca->caFlags,          ca->caIlluminantIndex,
                         ca->caRedGamma,       ca->caGreenGamma,     ca->caBlueGamma,
                         ca->caReferenceBlack, ca->caReferenceWhite, ca->caContrast,
                         ca->caBrightness,     ca->caColorfulness,   ca->caRedGreenTint};
}

// Only iSolidColor is kept, whatever kind of brush this is.
std::optional<ULONG> Recorded(const BRUSHOBJ* bo) {
  if (bo == nullptr) return std::nullopt;
  return bo->iSolidColor;
}

// The current table is copied first, so every entry not replaced below keeps its current routine.
// previous_ points at that table for forwarding and for restoring.
RecordingEngine::RecordingEngine(Forwarding forwarding)
    : table_(CurrentEngineServices()), previous_(&CurrentEngineServices()),
      forwarding_(forwarding) {
  using A = RecordingEngineAccess;
  table_.BitBlt = A::BitBlt;
  table_.CopyBits = A::CopyBits;
  table_.StretchBlt = A::StretchBlt;
  table_.StretchBltROP = A::StretchBltROP;
  table_.PlgBlt = A::PlgBlt;
  table_.AlphaBlend = A::AlphaBlend;
  table_.GradientFill = A::GradientFill;
  table_.TransparentBlt = A::TransparentBlt;
  table_.LineTo = A::LineTo;
  table_.StrokePath = A::StrokePath;
  table_.FillPath = A::FillPath;
  table_.StrokeAndFillPath = A::StrokeAndFillPath;
  table_.Paint = A::Paint;
  table_.TextOut = A::TextOut;
  // The check and the install happen under one lock, so two recorders cannot both become active.
  std::lock_guard lock(Lock());
  // The routines cannot tell two recorders apart, and an inner one would
  // hand its calls to the outer one's table, logging each twice.
  if (active != nullptr) throw std::logic_error("a recording engine is already installed");
  active = this;
  SetEngineServices(&table_);
}

// The previous table is restored before active is cleared. A call that still arrives through this
// table after that finds active null and goes to the drawing engine.
RecordingEngine::~RecordingEngine() {
  SetEngineServices(previous_);
  std::lock_guard lock(Lock());
  active = nullptr;
}

// The copy is taken under the lock, so the caller holds a snapshot that later calls do not change.
std::vector<EngineCall> RecordingEngine::Calls() const {
  std::lock_guard lock(Lock());
  return calls_;
}

// --- Printing -----------------------------------------------------------------

namespace {

struct Hex {
  unsigned long long v;
};
std::ostream& operator<<(std::ostream& os, Hex h) {
  // The stream's flags are saved and restored, so later numbers print in their usual base; for
  // example, 255 prints as 0xFF.
  const auto flags = os.flags();
  os << "0x" << std::hex << std::uppercase << h.v;
  os.flags(flags);
  return os;
}

// Prints "[a, b, c]" with the element operators, and "[]" for an empty sequence; it serves both
// vectors and arrays.
template <class Seq>
std::ostream& PrintSeq(std::ostream& os, const Seq& v) {
  os << '[';
  for (std::size_t i = 0; i < v.size(); ++i) os << (i == 0 ? "" : ", ") << v[i];
  return os << ']';
}
template <class T>
std::ostream& operator<<(std::ostream& os, const std::vector<T>& v) {
  return PrintSeq(os, v);
}
template <class T, std::size_t N>
std::ostream& operator<<(std::ostream& os, const std::array<T, N>& v) {
  return PrintSeq(os, v);
}

// Prints the fields a call has, in record order, as ", name=value".
class FieldPrinter {
 public:
  explicit FieldPrinter(std::ostream& os) : os_(os) {}
  template <class T>
  void operator()(const char* name, const std::optional<T>& v) {
    // An absent field prints nothing, so a call shows only what its routine recorded.
    if (v) Sep(name) << *v;
  }
  void Hexed(const char* name, const std::optional<ULONG>& v) {
    if (v) Sep(name) << Hex{*v};
  }

 private:
  std::ostream& Sep(const char* name) {
    // Only the first printed field goes without a leading comma. For example, target and clip
    // alone print as "target=..., clip=...".
    os_ << (first_ ? "" : ", ") << name << '=';
    first_ = false;
    return os_;
  }
  std::ostream& os_;
  bool first_ = true;
};

}  // namespace

std::ostream& operator<<(std::ostream& os, Routine routine) { return os << RoutineName(routine); }

std::ostream& operator<<(std::ostream& os, const Point& p) {
  return os << '{' << p.x << ", " << p.y << '}';
}

std::ostream& operator<<(std::ostream& os, const FixPoint& p) {
  // The coordinates are the raw 28.4 values, not pixels.
  return os << '{' << p.x << ", " << p.y << '}';
}

std::ostream& operator<<(std::ostream& os, const Rect& r) {
  return os << '{' << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << '}';
}

std::ostream& operator<<(std::ostream& os, const Surface& s) {
  // The handle is printed as its pointer value in hex.
  return os << "surface " << Hex{reinterpret_cast<std::uintptr_t>(s.handle)} << ' ' << s.width
            << 'x' << s.height << " fmt " << s.format;
}

std::ostream& operator<<(std::ostream& os, const Clip& c) {
  // The complexity is promoted to int so a byte-sized value prints as a number rather than a
  // character.
  return os << "{complexity " << int{c.complexity} << ", bounds " << c.bounds << '}';
}

std::ostream& operator<<(std::ostream& os, const Xlate& x) {
  os << "{flags " << Hex{x.flags} << ", types " << x.sourceType << "->" << x.destType;
  // An empty table is left out, so translations without one print only flags and types.
  if (!x.table.empty()) os << ", table " << x.table;
  return os << '}';
}

std::ostream& operator<<(std::ostream& os, const ColorAdjustment& ca) {
  return os << "{size " << ca.size << ", flags " << Hex{ca.flags} << ", illuminant "
            << ca.illuminantIndex << ", gamma " << ca.redGamma << '/' << ca.greenGamma << '/'
            << ca.blueGamma << ", black " << ca.referenceBlack << ", white " << ca.referenceWhite
            << ", contrast " << ca.contrast << ", brightness " << ca.brightness
            << ", colorfulness " << ca.colorfulness << ", tint " << ca.redGreenTint << '}';
}

std::ostream& operator<<(std::ostream& os, const Path& p) {
  // The bounds are printed in 28.4 units as recorded, not converted to pixels.
  return os << "{flags " << Hex{p.flags} << ", curves " << p.curves << ", bounds(28.4) "
            << p.bounds << '}';
}

std::ostream& operator<<(std::ostream& os, const Transform& t) {
  return os << '{' << t.m11 << ", " << t.m12 << ", " << t.m21 << ", " << t.m22 << ", " << t.dx
            << ", " << t.dy << '}';
}

std::ostream& operator<<(std::ostream& os, const LineAttrs& la) {
  // Whether the raw bits in width, style and state are read as floats or as integers is decided by
  // the geometric flag.
  const bool geometric = (la.flags & LA_GEOMETRIC) != 0;
  const auto value = [&](LONG bits) {
    if (!geometric) {
      os << bits;
      return;
    }
    // The stored bits are copied back into a FLOATL so a geometric width or style prints as the
    // float it was.
    FLOATL e;
    std::memcpy(&e, &bits, sizeof e);
    os << e;
  };
  os << "{flags " << Hex{la.flags} << ", join " << la.join << ", cap " << la.endCap
     << ", width ";
  value(la.width);
  // The miter limit was stored as its own type, not as bits, so it prints directly.
  os << ", miter " << la.miterLimit << ", style [";
  for (std::size_t i = 0; i < la.style.size(); ++i) {
    os << (i == 0 ? "" : ", ");
    value(la.style[i]);
  }
  os << "], state ";
  value(la.styleState);
  return os << '}';
}

std::ostream& operator<<(std::ostream& os, const Blend& b) {
  // Each byte field is promoted to int so it prints as a number.
  return os << "{op " << int{b.op} << ", flags " << int{b.flags} << ", alpha "
            << int{b.constantAlpha} << ", format " << int{b.alphaFormat} << '}';
}

std::ostream& operator<<(std::ostream& os, const Vertex& v) {
  // The four colour channels print in hex, in red, green, blue, alpha order.
  return os << '{' << v.x << ", " << v.y << ", rgba " << Hex{v.red} << ' ' << Hex{v.green} << ' '
            << Hex{v.blue} << ' ' << Hex{v.alpha} << '}';
}

std::ostream& operator<<(std::ostream& os, const Text& t) {
  return os << "{glyphs " << t.glyphs << ", background " << t.background << ", at "
            << t.positions << '}';
}

std::ostream& operator<<(std::ostream& os, const Font& f) {
  return os << "{uniq " << f.uniq << ", type " << Hex{f.type} << '}';
}

std::ostream& operator<<(std::ostream& os, const EngineCall& c) {
  // Fields print in one fixed order for every routine; those a routine never set are absent and
  // skipped.
  os << c.routine << '(';
  FieldPrinter field(os);
  field("target", c.target);
  field("source", c.source);
  field("mask", c.mask);
  field("clip", c.clip);
  field("xlate", c.xlate);
  field("colorAdjustment", c.colorAdjustment);
  field("origin", c.origin);
  field("destRect", c.destRect);
  field("sourceRect", c.sourceRect);
  field("sourcePoint", c.sourcePoint);
  field("maskPoint", c.maskPoint);
  field("parallelogram", c.parallelogram);
  field("lineFrom", c.lineFrom);
  field("lineTo", c.lineTo);
  field("bounds", c.bounds);
  field("mode", c.mode);
  // ROP codes, mixes, colours and option flags print in hex through Hexed; mode and the other
  // counts stay decimal.
  field.Hexed("rop4", c.rop4);
  field.Hexed("mix", c.mix);
  field.Hexed("brushColor", c.brushColor);
  field.Hexed("fillBrushColor", c.fillBrushColor);
  field.Hexed("options", c.options);
  field("path", c.path);
  field("transform", c.transform);
  field("lineAttrs", c.lineAttrs);
  field("blend", c.blend);
  field("vertices", c.vertices);
  field("mesh", c.mesh);
  field.Hexed("transparentColor", c.transparentColor);
  field("calledFromBitBlt", c.calledFromBitBlt);
  field("text", c.text);
  field("font", c.font);
  field("opaqueRect", c.opaqueRect);
  field("extraRects", c.extraRects);
  return os << ')';
}

}  // namespace zk::gdi::recording
