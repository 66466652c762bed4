// EngAlphaBlend: source over destination with a constant and optionally a
// per-pixel (premultiplied) alpha, composited by pixman. The source is
// sampled at the nearest pixel when the rectangles differ in size.
#include "platform/gdi/clip.h"
#include "platform/gdi/detail.h"
#include "platform/gdi/routines.h"
#include "platform/gdi/stretch.h"
#include "platform/gdi/xlate.h"
#include "platform/win32/last_error.h"

#include <pixman.h>

#include <memory>

namespace zk::gdi::detail {
namespace {

// Each pixman image is unreferenced on every way out, including the bad_alloc thrown below.
struct PixmanImageDeleter {
  void operator()(pixman_image_t* image) const { pixman_image_unref(image); }
};
using PixmanImage = std::unique_ptr<pixman_image_t, PixmanImageDeleter>;

// Takes rects.front(), so rects must not be empty; the caller returns before that can happen.
RECTL BoundsOf(const std::vector<RECTL>& rects) {
  RECTL b = rects.front();
  for (const RECTL& r : rects) {
    b = {std::min(b.left, r.left), std::min(b.top, r.top), std::max(b.right, r.right),
         std::max(b.bottom, r.bottom)};
  }
  return b;
}

}  // namespace

BOOL AlphaBlend(SURFOBJ* psoDest, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclDest,
                RECTL* prclSrc, BLENDOBJ* pBlendObj) {
  return Guarded([&]() -> BOOL {
    const auto dst = BitmapView::Of(psoDest);
    const auto src = BitmapView::Of(psoSrc);
    // Only AC_SRC_OVER onto a 24 or 32 bpp destination is drawn, and per-pixel alpha also needs a
    // 32 bpp source.
    if (!dst || !src || prclDest == nullptr || prclSrc == nullptr || pBlendObj == nullptr ||
        pBlendObj->BlendFunction.BlendOp != AC_SRC_OVER ||
        (dst->format != BMF_24BPP && dst->format != BMF_32BPP)) {
      return FailWith(ERROR_INVALID_PARAMETER);
    }
    const BLENDFUNCTION& blend = pBlendObj->BlendFunction;
    const bool perPixel = (blend.AlphaFormat & AC_SRC_ALPHA) != 0;
    if (perPixel && src->format != BMF_32BPP) return FailWith(ERROR_INVALID_PARAMETER);
    const auto stretch = Stretch::Make(*prclDest, *prclSrc);
    // A stretch that cannot be made leaves nothing to draw, which counts as success.
    if (!stretch) return TRUE;
    const auto rects = DrawRects(pco, stretch->Destination(), dst->Bounds());
    if (rects.empty()) return TRUE;
    // The blend runs over the bounding box of the visible rectangles; pixels in the box but
    // outside them are blended and then never written back.
    const RECTL visible = BoundsOf(rects);
    // For each visible row and column, map gives the source coordinate, or a negative value where
    // the source has no pixel.
    const auto map = stretch->Sample(visible, Intersect(stretch->Source(), src->Bounds()));
    const int vw = visible.right - visible.left;
    const int vh = visible.bottom - visible.top;
    const auto n = static_cast<std::size_t>(vw) * static_cast<std::size_t>(vh);

    std::vector<ULONG> over(n, 0);  // transparent where the source has no pixel
    std::vector<ULONG> under(n);
    for (int j = 0; j < vh; ++j) {
      const LONG sy = map.rows[static_cast<std::size_t>(j)];
      const std::span<ULONG> row(under.data() + static_cast<std::size_t>(j) * vw,
                                 static_cast<std::size_t>(vw));
      dst->ReadRow(visible.left, visible.top + j, row);
      // The destination is treated as opaque: its alpha byte is set to 0xFF for the blend, and on
      // 32 bpp its own alpha is restored when written back.
      for (ULONG& v : row) v = (v & 0x00FFFFFFu) | 0xFF000000u;
      if (sy < 0) continue;
      for (int i = 0; i < vw; ++i) {
        const LONG sx = map.cols[static_cast<std::size_t>(i)];
        if (sx < 0) continue;
        const ULONG v = src->Get(sx, sy);
        // Without per-pixel alpha the source is opaque, so only the constant alpha weakens it.
        const ULONG alpha = perPixel ? (v >> 24) : 0xFFu;
        over[static_cast<std::size_t>(j) * vw + i] =
            (Translate(pxlo, v & 0x00FFFFFFu) & 0x00FFFFFFu) | (alpha << 24);
      }
    }

    // The images use the vectors' memory directly with a stride of vw*4 bytes. The vectors are
    // declared first, so they outlive the images.
    PixmanImage source(pixman_image_create_bits(PIXMAN_a8r8g8b8, vw, vh, over.data(), vw * 4));
    PixmanImage target(pixman_image_create_bits(PIXMAN_a8r8g8b8, vw, vh, under.data(), vw * 4));
    // Scales the 8-bit constant to pixman's 16 bits: 255*257 = 65535 and 128*257 = 32896.
    const pixman_color_t constant{0, 0, 0, static_cast<uint16_t>(blend.SourceConstantAlpha * 257)};
    PixmanImage mask(pixman_image_create_solid_fill(&constant));
    if (!source || !target || !mask) throw std::bad_alloc();
    // OVER with the solid mask gives src*m + dst*(1 - srcAlpha*m) and writes the result into
    // under.
    pixman_image_composite32(PIXMAN_OP_OVER, source.get(), mask.get(), target.get(), 0, 0, 0, 0, 0,
                             0, vw, vh);

    for (const RECTL& r : rects) {
      for (LONG y = r.top; y < r.bottom; ++y) {
        const ULONG* row = under.data() + static_cast<std::size_t>(y - visible.top) * vw;
        for (LONG x = r.left; x < r.right; ++x) {
          const ULONG v = row[x - visible.left];
          // On 32 bpp the destination keeps its own alpha byte, and only the colour comes from the
          // blend.
          dst->Set(x, y, dst->format == BMF_32BPP ? (v & 0x00FFFFFFu) | (dst->Get(x, y) & 0xFF000000u)
                                                  : v);
        }
      }
    }
    return TRUE;
  });
}

}  // namespace zk::gdi::detail
