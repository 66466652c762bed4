// EngTextOut: the opaque rectangle, then each glyph's set pixels in the
// foreground brush under the foreground mix, then the extra rectangles
// (underline, strike-out). FO_GRAY16 glyphs blend the brush colour over the
// destination by their level when the mix copies the pen onto a 24- or
// 32-bit surface; otherwise a glyph pixel counts as set from level 8 on.
#include "platform/gdi/clip.h"
#include "platform/gdi/detail.h"
#include "platform/gdi/engine.h"
#include "platform/gdi/operands.h"
#include "platform/gdi/raster.h"
#include "platform/gdi/routines.h"
#include "platform/win32/last_error.h"

namespace zk::gdi::detail {
namespace {

// Moves each of the low channel bytes of d toward f by level/15, rounding to nearest: the ±7 adds
// half of 15 before the truncating division. For dv = 0, fv = 255 and level 8: (2040 + 7) / 15 =
// 136. Reversed, it gives 255 + (-2040 - 7) / 15 = 119.
ULONG Blend(ULONG d, ULONG f, ULONG level, int channels) {
  ULONG out = 0;
  for (int c = 0; c < channels; ++c) {
    const int shift = 8 * c;
    const int dv = static_cast<int>((d >> shift) & 0xFFu);
    const int fv = static_cast<int>((f >> shift) & 0xFFu);
    const int v = dv + ((fv - dv) * static_cast<int>(level) + (fv >= dv ? 7 : -7)) / 15;
    out |= static_cast<ULONG>(v & 0xFF) << shift;
  }
  return out;
}

void DrawGlyph(const BitmapView& dst, const CLIPOBJ* clip, const GLYPHBITS& gb, POINTL at,
               bool gray, ULONG color, BYTE rop) {
  const LONG w = gb.sizlBitmap.cx;
  const LONG h = gb.sizlBitmap.cy;
  if (w <= 0 || h <= 0) return;
  const RECTL box{at.x + gb.ptlOrigin.x, at.y + gb.ptlOrigin.y, at.x + gb.ptlOrigin.x + w,
                  at.y + gb.ptlOrigin.y + h};
  const auto stride = static_cast<std::size_t>(gray ? (w + 1) / 2 : (w + 7) / 8);
  const BYTE* bits = gb.aj;
  // Blending needs a plain pen copy and a surface made of whole-byte channels. Every other gray
  // case falls back to the level-8 threshold below.
  const bool blend = gray && rop == ROP3_PATCOPY &&
                     (dst.format == BMF_24BPP || dst.format == BMF_32BPP);
  // 32-bit pixels blend all four bytes and 24-bit pixels the low three.
  const int channels = dst.format == BMF_24BPP ? 3 : 4;
  for (const RECTL& r : DrawRects(clip, box, dst.Bounds())) {
    for (LONG y = r.top; y < r.bottom; ++y) {
      const BYTE* row = bits + static_cast<std::size_t>(y - box.top) * stride;
      for (LONG x = r.left; x < r.right; ++x) {
        const LONG gx = x - box.left;
        // Gray glyphs keep even columns in the high nibble. Mono bits run most significant first
        // and are scaled to 0 or 15, so both kinds pass the same tests below.
        ULONG level = gray ? ((gx & 1) ? row[gx / 2] & 0x0Fu : row[gx / 2] >> 4)
                           : ((row[gx >> 3] >> (7 - (gx & 7))) & 1u) * 15u;
        if (level == 0) continue;
        if (blend) {
          // Full coverage writes the brush colour without reading the destination.
          dst.Set(x, y, level == 15 ? color : Blend(dst.Get(x, y), color, level, channels));
          continue;
        }
        if (level < 8) continue;
        // The destination is read only when the ROP needs it.
        const ULONG d = Rop3UsesDest(rop) ? dst.Get(x, y) : 0;
        dst.Set(x, y, Rop3(rop, color, 0, d));
      }
    }
  }
}

}  // namespace

BOOL TextOut(SURFOBJ* pso, STROBJ* pstro, FONTOBJ* pfo, CLIPOBJ* pco, RECTL* prclExtra,
             RECTL* prclOpaque, BRUSHOBJ* pboFore, BRUSHOBJ* pboOpaque, POINTL* /*pptlOrg*/,
             MIX mix) {
  return Guarded([&]() -> BOOL {
    const auto dst = BitmapView::Of(pso);
    if (!dst || pstro == nullptr) return FailWith(ERROR_INVALID_PARAMETER);
    const BYTE rop = Rop3FromRop2(static_cast<BYTE>(mix));
    const auto fore = SolidColor(pboFore);
    // The brush is required only when the ROP uses the pen; otherwise colour 0 is passed and the
    // ROP does not read it.
    if (Rop3UsesPattern(rop) && !fore) return FailWith(ERROR_INVALID_PARAMETER);
    if (prclOpaque != nullptr) {
      const auto back = SolidColor(pboOpaque);
      if (!back) return FailWith(ERROR_INVALID_PARAMETER);
      Fill(*dst, DrawRects(pco, *prclOpaque, dst->Bounds()), *back, ROP3_PATCOPY);
    }
    const bool gray = pfo != nullptr && (pfo->flFontType & FO_GRAY16) != 0;
    // A glyph's bitmap comes from its GLYPHPOS when set, otherwise from the font. A missing font
    // or unknown glyph fails the call, possibly after earlier glyphs were already drawn.
    const auto draw = [&](const GLYPHPOS& gp) -> bool {
      const GLYPHBITS* gb = gp.pgdf != nullptr ? gp.pgdf->pgb : nullptr;
      if (gb == nullptr) {
        HGLYPH hg = gp.hg;
        PVOID data = nullptr;
        if (pfo == nullptr || FONTOBJ_cGetGlyphs(pfo, FO_GLYPHBITS, 1, &hg, &data) != 1) {
          return false;
        }
        gb = static_cast<GLYPHDATA*>(data)->gdf.pgb;
      }
      DrawGlyph(*dst, pco, *gb, gp.ptl, gray, fore.value_or(0), rop);
      return true;
    };
    if (pstro->pgp != nullptr) {
      for (ULONG i = 0; i < pstro->cGlyphs; ++i) {
        if (!draw(pstro->pgp[i])) return FailWith(ERROR_INVALID_PARAMETER);
      }
    } else {
      STROBJ_vEnumStart(pstro);
      BOOL more = TRUE;
      while (more) {
        ULONG count = 0;
        GLYPHPOS* batch = nullptr;
        // bEnum can return FALSE together with its last batch, so each batch is drawn before the
        // loop tests more.
        more = STROBJ_bEnum(pstro, &count, &batch);
        for (ULONG i = 0; i < count; ++i) {
          if (!draw(batch[i])) return FailWith(ERROR_INVALID_PARAMETER);
        }
      }
    }
    // The extra rectangles end with an all-zero one.
    for (const RECTL* r = prclExtra; r != nullptr && !(r->left == 0 && r->top == 0 &&
                                                       r->right == 0 && r->bottom == 0);
         ++r) {
      // Extra rectangles use the same colour and ROP as the glyphs.
      Fill(*dst, DrawRects(pco, *r, dst->Bounds()), fore.value_or(0), rop);
    }
    return TRUE;
  });
}

}  // namespace zk::gdi::detail
