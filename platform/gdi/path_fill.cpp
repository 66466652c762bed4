// Polygon scan conversion and EngFillPath.
#include "platform/gdi/clip.h"
#include "platform/gdi/detail.h"
#include "platform/gdi/operands.h"
#include "platform/gdi/raster.h"
#include "platform/gdi/routines.h"
#include "platform/gdi/scan.h"
#include "platform/win32/last_error.h"

#include <algorithm>
#include <cmath>

namespace zk::gdi::detail {
namespace {

struct Edge {
  PointD from;  // the end with the smaller y
  PointD to;
  int direction;  // +1 downwards, -1 upwards
};

struct Crossing {
  double x;
  int direction;
};

}  // namespace

void FillPolygons(const Pen& pen, const std::vector<std::vector<PointD>>& polygons,
                  bool winding) {
  std::vector<Edge> edges;
  double top = HUGE_VAL, bottom = -HUGE_VAL;
  for (const auto& polygon : polygons) {
    for (std::size_t i = 0; i < polygon.size(); ++i) {
      const PointD& a = polygon[i];
      const PointD& b = polygon[(i + 1) % polygon.size()];
      if (a.y == b.y) continue;
      edges.push_back(a.y < b.y ? Edge{a, b, 1} : Edge{b, a, -1});
      top = std::min({top, a.y, b.y});
      bottom = std::max({bottom, a.y, b.y});
    }
  }
  const RECTL clip = pen.ClipBounds();
  if (edges.empty() || IsEmpty(clip)) return;
  // Rows whose centre y + 0.5 lies in [top, bottom).
  const LONG y0 = std::max<LONG>(clip.top, static_cast<LONG>(std::ceil(std::max(top - 0.5, -1e9))));
  const LONG y1 = std::min<LONG>(clip.bottom,
                                 static_cast<LONG>(std::ceil(std::min(bottom - 0.5, 1e9))));
  std::vector<Crossing> crossings;
  for (LONG y = y0; y < y1; ++y) {
    const double yc = y + 0.5;
    crossings.clear();
    for (const Edge& e : edges) {
      if (yc < e.from.y || yc >= e.to.y) continue;
      const double x = e.from.x + (yc - e.from.y) * (e.to.x - e.from.x) / (e.to.y - e.from.y);
      crossings.push_back({x, e.direction});
    }
    std::ranges::sort(crossings, {}, &Crossing::x);
    int count = 0;
    for (std::size_t i = 0; i + 1 < crossings.size(); ++i) {
      count += crossings[i].direction;
      const bool in = winding ? count != 0 : (i % 2) == 0;
      if (!in) continue;
      // Pixels whose centre x + 0.5 lies in [xa, xb).
      const double xa = std::clamp(crossings[i].x - 0.5, double(clip.left) - 1, double(clip.right) + 1);
      const double xb = std::clamp(crossings[i + 1].x - 0.5, double(clip.left) - 1, double(clip.right) + 1);
      const auto a = static_cast<LONG>(std::ceil(xa));
      const auto b = static_cast<LONG>(std::ceil(xb));
      if (a < b) pen.Span(y, a, b);
    }
  }
}

BOOL FillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* /*pptlBrushOrg*/,
              MIX mix, FLONG flOptions) {
  return Guarded([&]() -> BOOL {
    const auto dst = BitmapView::Of(pso);
    if (!dst || ppo == nullptr || (flOptions != FP_ALTERNATEMODE && flOptions != FP_WINDINGMODE)) {
      return FailWith(ERROR_INVALID_PARAMETER);
    }
    const BYTE rop = Rop3FromRop2(static_cast<BYTE>(mix));
    const auto color = SolidColor(pbo);
    if (Rop3UsesPattern(rop) && !color) return FailWith(ERROR_INVALID_PARAMETER);
    std::vector<std::vector<PointD>> polygons;
    for (auto& figure : Flatten(ppo)) polygons.push_back(std::move(figure.points));
    const auto rects = DrawRects(pco, dst->Bounds(), dst->Bounds());
    FillPolygons(Pen{*dst, rects, color.value_or(0), rop}, polygons,
                 flOptions == FP_WINDINGMODE);
    return TRUE;
  });
}

}  // namespace zk::gdi::detail
