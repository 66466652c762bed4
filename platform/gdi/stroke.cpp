// EngStrokePath and EngStrokeAndFillPath. Cosmetic lines are one pixel
// wide, each segment drawn without its last pixel so that no vertex is
// drawn twice. Geometric lines are widened into polygons (segments, joins,
// caps) and filled with non-zero winding, so overlaps are drawn once.
// Line styles (dashes) are not applied: styled lines are drawn solid.
#include "platform/gdi/clip.h"
#include "platform/gdi/detail.h"
#include "platform/gdi/engine.h"
#include "platform/gdi/operands.h"
#include "platform/gdi/raster.h"
#include "platform/gdi/routines.h"
#include "platform/gdi/scan.h"
#include "platform/win32/last_error.h"

#include <cmath>
#include <numbers>

namespace zk::gdi::detail {
namespace {

using Polygon = std::vector<PointD>;

// Halves round upward, so -2.5 becomes -2; std::round would give -3.
LONG Round(double v) { return static_cast<LONG>(std::floor(v + 0.5)); }

// Counter-clockwise in device space (y down), so that overlapping parts add
// up under non-zero winding instead of cancelling.
void Orient(Polygon& p) {
  // This is the shoelace sum over all edges. Reversing when it is negative gives every polygon the
  // same orientation, so overlaps add under non-zero winding.
  double area = 0;
  for (std::size_t i = 0; i < p.size(); ++i) {
    const PointD& a = p[i];
    const PointD& b = p[(i + 1) % p.size()];
    area += a.x * b.y - b.x * a.y;
  }
  if (area < 0) std::ranges::reverse(p);
}

Polygon Disc(const PointD& c, double radius) {
  // Four vertices per unit of radius, clamped to 8..128. Radius 5 gives 20 vertices and radius 1
  // gives 8.
  const int n = std::clamp(static_cast<int>(radius * 4), 8, 128);
  Polygon p;
  for (int i = 0; i < n; ++i) {
    const double a = 2 * std::numbers::pi * i / n;
    p.push_back({c.x + radius * std::cos(a), c.y + radius * std::sin(a)});
  }
  return p;
}

void Widen(const Figure& figure, double width, const LINEATTRS& attrs,
           std::vector<Polygon>& out) {
  const double h = width / 2;
  std::vector<PointD> pts;
  for (const PointD& p : figure.points) {
    // Consecutive duplicate points are dropped so that direction() never divides by a zero length.
    if (pts.empty() || pts.back().x != p.x || pts.back().y != p.y) pts.push_back(p);
  }
  // A closed figure needs at least three distinct points. The repeated closing point is then
  // removed so the wrap-around edge is not zero length.
  const bool closed = figure.closed && pts.size() > 2;
  if (closed && pts.front().x == pts.back().x && pts.front().y == pts.back().y) pts.pop_back();
  // A lone point draws only with a round or square cap; a flat cap draws nothing.
  if (pts.size() == 1) {
    if (attrs.iEndCap == ENDCAP_ROUND) out.push_back(Disc(pts[0], h));
    if (attrs.iEndCap == ENDCAP_SQUARE) {
      const PointD c = pts[0];
      out.push_back({{c.x - h, c.y - h}, {c.x + h, c.y - h}, {c.x + h, c.y + h}, {c.x - h, c.y + h}});
    }
    return;
  }
  const std::size_t segments = closed ? pts.size() : pts.size() - 1;
  const auto direction = [&](std::size_t i) {
    const PointD& a = pts[i];
    const PointD& b = pts[(i + 1) % pts.size()];
    const double len = std::hypot(b.x - a.x, b.y - a.y);
    return PointD{(b.x - a.x) / len, (b.y - a.y) / len};
  };
  for (std::size_t i = 0; i < segments; ++i) {
    PointD a = pts[i];
    PointD b = pts[(i + 1) % pts.size()];
    const PointD d = direction(i);
    // Square caps lengthen the first and last segments of an open figure by half the width along
    // their direction.
    if (!closed && attrs.iEndCap == ENDCAP_SQUARE) {
      if (i == 0) a = {a.x - d.x * h, a.y - d.y * h};
      if (i + 1 == segments) b = {b.x + d.x * h, b.y + d.y * h};
    }
    // n is the unit normal scaled to half the width, so each segment becomes a quad of full width.
    const PointD n{-d.y * h, d.x * h};
    out.push_back({{a.x + n.x, a.y + n.y}, {b.x + n.x, b.y + n.y}, {b.x - n.x, b.y - n.y},
                   {a.x - n.x, a.y - n.y}});
  }
  // Joins at the inner vertices (every vertex of a closed figure).
  for (std::size_t v = closed ? 0 : 1; v < (closed ? pts.size() : pts.size() - 1); ++v) {
    const PointD& p = pts[v];
    if (attrs.iJoin == JOIN_ROUND) {
      out.push_back(Disc(p, h));
      continue;
    }
    // d0 is the incoming segment's direction at vertex v and d1 the outgoing one.
    const PointD d0 = direction((v + pts.size() - 1) % pts.size());
    const PointD d1 = direction(v);
    const double cross = d0.x * d1.y - d0.y * d1.x;
    // Parallel directions (straight on or a full reversal) get no join.
    if (cross == 0) continue;
    // The outer side is opposite the turn.
    const double s = cross > 0 ? -1 : 1;
    const PointD o0{p.x - s * d0.y * h, p.y + s * d0.x * h};
    const PointD o1{p.x - s * d1.y * h, p.y + s * d1.x * h};
    Polygon join{p, o0, o1};
    if (attrs.iJoin == JOIN_MITER) {
      const double cosTheta = std::clamp(d0.x * d1.x + d0.y * d1.y, -1.0, 1.0);
      // With cosTheta the dot product of the two directions, a right angle gives cosTheta 0 and
      // miter √2 ≈ 1.414, well under the limit.
      const double miter = 1 / std::sqrt((1 + cosTheta) / 2);  // miter length / half width
      // A miter limit of 1 or less is replaced by 10.
      const double limit = attrs.eMiterLimit > 1 ? attrs.eMiterLimit : 10;
      if (miter <= limit) {
        const PointD m{(o0.x + o1.x) / 2 - p.x, (o0.y + o1.y) / 2 - p.y};
        const double ml = std::hypot(m.x, m.y);
        if (ml > 0) {
          // m points along the bisector. Scaling it by reach places the tip h * miter from the
          // vertex. Past the limit, the bevel triangle {p, o0, o1} is used.
          const double reach = h * miter / ml;
          join = {p, o0, {p.x + m.x * reach, p.y + m.y * reach}, o1};
        }
      }
    }
    out.push_back(std::move(join));
  }
  if (!closed && attrs.iEndCap == ENDCAP_ROUND) {
    out.push_back(Disc(pts.front(), h));
    out.push_back(Disc(pts.back(), h));
  }
}

// The width scales by the square root of the absolute determinant. A transform scaling both axes
// by 2 has determinant 4 and scale 2, so width 3 becomes 6.
double DeviceWidth(const LINEATTRS& attrs, XFORMOBJ* pxo) {
  XFORML m{1, 0, 0, 1, 0, 0};
  XFORMOBJ_iGetXform(pxo, &m);
  const double scale = std::sqrt(std::abs(double(m.eM11) * m.eM22 - double(m.eM12) * m.eM21));
  return std::abs(attrs.elWidth.e) * scale;
}

}  // namespace

BOOL StrokePath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo, BRUSHOBJ* pbo,
                POINTL* /*pptlBrushOrg*/, LINEATTRS* plineattrs, MIX mix) {
  return Guarded([&]() -> BOOL {
    const auto dst = BitmapView::Of(pso);
    if (!dst || ppo == nullptr || plineattrs == nullptr) return FailWith(ERROR_INVALID_PARAMETER);
    // The low byte of mix is taken as a ROP2 and converted to a ROP3.
    const BYTE rop = Rop3FromRop2(static_cast<BYTE>(mix));
    const auto color = SolidColor(pbo);
    if (Rop3UsesPattern(rop) && !color) return FailWith(ERROR_INVALID_PARAMETER);
    const auto rects = DrawRects(pco, dst->Bounds(), dst->Bounds());
    // When the ROP does not read the pattern, a missing colour is replaced by 0.
    const Pen pen{*dst, rects, color.value_or(0), rop};
    const auto figures = Flatten(ppo);
    if (plineattrs->fl & LA_GEOMETRIC) {
      std::vector<Polygon> polygons;
      const double width = DeviceWidth(*plineattrs, pxo);
      for (const Figure& f : figures) Widen(f, width, *plineattrs, polygons);
      for (Polygon& p : polygons) Orient(p);
      FillPolygons(pen, polygons, true);
      return TRUE;
    }
    for (const Figure& f : figures) {
      // Cosmetic segments use rounded endpoints.
      for (std::size_t i = 0; i + 1 < f.points.size(); ++i) {
        DrawLine(pen, Round(f.points[i].x), Round(f.points[i].y), Round(f.points[i + 1].x),
                 Round(f.points[i + 1].y));
      }
      // The closing segment runs from the last point back to the first.
      if (f.closed && f.points.size() > 1) {
        DrawLine(pen, Round(f.points.back().x), Round(f.points.back().y),
                 Round(f.points.front().x), Round(f.points.front().y));
      }
    }
    return TRUE;
  });
}

BOOL StrokeAndFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo,
                       BRUSHOBJ* pboStroke, LINEATTRS* plineattrs, BRUSHOBJ* pboFill,
                       POINTL* pptlBrushOrg, MIX mixFill, FLONG flOptions) {
  // The fill is drawn before the stroke, so the outline lies over the fill. If the fill fails, no
  // stroke is drawn, and the stroke reuses mixFill.
  if (!FillPath(pso, ppo, pco, pboFill, pptlBrushOrg, mixFill, flOptions)) return FALSE;
  return StrokePath(pso, ppo, pco, pxo, pboStroke, pptlBrushOrg, plineattrs, mixFill);
}

}  // namespace zk::gdi::detail
