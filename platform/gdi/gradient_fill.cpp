// EngGradientFill: rectangles shaded along x or y, and Gouraud-shaded
// triangles, over the pixels whose centres they contain. Vertex colours
// are 16-bit RGB; a pixel's colour (0x00BBGGRR) goes through the colour
// translation into the destination's format.
#include "platform/gdi/clip.h"
#include "platform/gdi/detail.h"
#include "platform/gdi/raster.h"
#include "platform/gdi/routines.h"
#include "platform/gdi/xlate.h"
#include "platform/win32/last_error.h"

#include <array>
#include <cmath>

namespace zk::gdi::detail {
namespace {

// Channels stay doubles in the vertex's 16-bit range, so interpolated fractions survive until
// ColorOf rounds them.
struct Shade {
  double r;
  double g;
  double b;
};

Shade ShadeOf(const TRIVERTEX& v) { return {double(v.Red), double(v.Green), double(v.Blue)}; }

// Each channel is clamped to 0..65535, truncated and reduced to its high byte, then packed red-low
// as 0x00BBGGRR; e.g. red 32768.7 gives 0x80, and green 70000 clamps to 0xFF.
ULONG ColorOf(const Shade& s) {
  const auto channel = [](double v) {
    return static_cast<ULONG>(std::clamp(v, 0.0, 65535.0)) >> 8;
  };
  return channel(s.r) | (channel(s.g) << 8) | (channel(s.b) << 16);
}

// Draws the colours `shade(x, y)` gives for the pixels of `area` that
// `inside(x, y)` accepts, through the clip.
template <class Inside, class ShadeAt>
void Draw(const BitmapView& dst, const CLIPOBJ* clip, const RECTL& area, const XLATEOBJ* xlate,
          Inside inside, ShadeAt shade) {
  const auto rects = DrawRects(clip, area, dst.Bounds());
  RasterOp op;
  // Fills a run of pixels starting at (x, y) with their shades, then converts the whole run to the
  // destination format in one Translate call.
  op.source = [&](LONG y, LONG x, std::span<ULONG> out) {
    for (std::size_t i = 0; i < out.size(); ++i) {
      out[i] = ColorOf(shade(x + static_cast<LONG>(i), y));
    }
    Translate(xlate, out);
  };
  // Pixels marked kSkip are left as they are, so only the shape's pixels change inside the
  // rectangular area.
  op.select = [&](LONG y, LONG x, std::span<BYTE> out) {
    for (std::size_t i = 0; i < out.size(); ++i) {
      out[i] = inside(x + static_cast<LONG>(i), y) ? kFore : kSkip;
    }
  };
  Apply(dst, rects, op);
}

}  // namespace

BOOL GradientFill(SURFOBJ* psoDest, CLIPOBJ* pco, XLATEOBJ* pxlo, TRIVERTEX* pVertex, ULONG nVertex,
                  PVOID pMesh, ULONG nMesh, RECTL* prclExtents, POINTL* /*pptlDitherOrg*/,
                  ULONG ulMode) {
  return Guarded([&]() -> BOOL {
    const auto dst = BitmapView::Of(psoDest);
    // A null mesh is accepted only when there are no mesh entries; vertices are still required.
    if (!dst || pVertex == nullptr || (pMesh == nullptr && nMesh > 0) ||
        ulMode > GRADIENT_FILL_TRIANGLE) {
      return FailWith(ERROR_INVALID_PARAMETER);
    }
    // Extents, when given, only narrow the drawable area further; they are never widened past the
    // surface.
    const RECTL limit = prclExtents != nullptr ? Intersect(*prclExtents, dst->Bounds())
                                               : dst->Bounds();
    if (ulMode == GRADIENT_FILL_TRIANGLE) {
      const auto* mesh = static_cast<const GRADIENT_TRIANGLE*>(pMesh);
      for (ULONG m = 0; m < nMesh; ++m) {
        const std::array<ULONG, 3> index{mesh[m].Vertex1, mesh[m].Vertex2, mesh[m].Vertex3};
        // A bad index fails the call, but triangles earlier in the mesh have already been drawn.
        if (index[0] >= nVertex || index[1] >= nVertex || index[2] >= nVertex) {
          return FailWith(ERROR_INVALID_PARAMETER);
        }
        const TRIVERTEX& a = pVertex[index[0]];
        const TRIVERTEX& b = pVertex[index[1]];
        const TRIVERTEX& c = pVertex[index[2]];
        // Edge functions at doubled coordinates, so pixel centres are whole.
        const auto edge = [](const TRIVERTEX& p, const TRIVERTEX& q, long long x, long long y) {
          // Twice the signed area of p, q and a point given in doubled coordinates; doubling puts
          // pixel centres (x + 0.5) on whole numbers 2x + 1.
          return (2LL * q.x - 2LL * p.x) * (y - 2LL * p.y) - (2LL * q.y - 2LL * p.y) * (x - 2LL * p.x);
        };
        // Zero area means collinear vertices, which cover no pixel centre. Dividing by the signed
        // area below makes the weights positive inside for either winding.
        const long long area = edge(a, b, 2LL * c.x, 2LL * c.y);
        if (area == 0) continue;
        const Shade sa = ShadeOf(a), sb = ShadeOf(b), sc = ShadeOf(c);
        const RECTL box{std::min({a.x, b.x, c.x}), std::min({a.y, b.y, c.y}),
                        std::max({a.x, b.x, c.x}), std::max({a.y, b.y, c.y})};
        const auto weights = [&](LONG x, LONG y) {
          const long long px = 2LL * x + 1, py = 2LL * y + 1;
          // Barycentric weights summing to 1; at vertex a's position they are (1, 0, 0), because
          // edge(b, c, a) equals edge(a, b, c).
          return std::array<double, 3>{double(edge(b, c, px, py)) / double(area),
                                       double(edge(c, a, px, py)) / double(area),
                                       double(edge(a, b, px, py)) / double(area)};
        };
        Draw(
            *dst, pco, Intersect(box, limit), pxlo,
            [&](LONG x, LONG y) {
              const auto w = weights(x, y);
              // A centre exactly on an edge has a zero weight and counts as inside, so two
              // triangles sharing that edge both draw it.
              return w[0] >= 0 && w[1] >= 0 && w[2] >= 0;
            },
            [&](LONG x, LONG y) {
              const auto w = weights(x, y);
              return Shade{w[0] * sa.r + w[1] * sb.r + w[2] * sc.r,
                           w[0] * sa.g + w[1] * sb.g + w[2] * sc.g,
                           w[0] * sa.b + w[1] * sb.b + w[2] * sc.b};
            });
      }
      return TRUE;
    }
    // Any mode other than the triangle one is a rectangle mode: horizontal only for
    // GRADIENT_FILL_RECT_H, vertical otherwise.
    const auto* mesh = static_cast<const GRADIENT_RECT*>(pMesh);
    const bool horizontal = ulMode == GRADIENT_FILL_RECT_H;
    for (ULONG m = 0; m < nMesh; ++m) {
      if (mesh[m].UpperLeft >= nVertex || mesh[m].LowerRight >= nVertex) {
        return FailWith(ERROR_INVALID_PARAMETER);
      }
      const TRIVERTEX& a = pVertex[mesh[m].UpperLeft];
      const TRIVERTEX& b = pVertex[mesh[m].LowerRight];
      const RECTL box = Ordered({a.x, a.y, b.x, b.y});
      if (IsEmpty(box)) continue;
      const Shade sa = ShadeOf(a), sb = ShadeOf(b);
      const double from = horizontal ? a.x : a.y;
      // Negative when UpperLeft lies right of or below LowerRight, since from stays at a's
      // coordinate.
      const double span = horizontal ? double(b.x) - a.x : double(b.y) - a.y;
      Draw(
          *dst, pco, Intersect(box, limit), pxlo, [](LONG, LONG) { return true; },
          [&](LONG x, LONG y) {
            // The first pixel takes the first colour; the far edge is reached
            // at the (excluded) far coordinate.
            double t = ((horizontal ? x : y) - from) / span;
            // With from 10 and span -10, pixel 9 gets t = 0 (a's colour) and pixel 0 gets t = 0.9;
            // with from 0 and span 4, pixel 3 gets t = 0.75.
            if (span < 0) t = ((horizontal ? x : y) + 1 - from) / span;
            return Shade{sa.r + (sb.r - sa.r) * t, sa.g + (sb.g - sa.g) * t,
                         sa.b + (sb.b - sa.b) * t};
          });
    }
    // TRUE even when every rectangle was empty or clipped away.
    return TRUE;
  });
}

}  // namespace zk::gdi::detail
