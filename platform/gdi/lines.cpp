// Cosmetic lines (EngLineTo) and the pen that lines and fills draw with.
#include "platform/gdi/clip.h"
#include "platform/gdi/detail.h"
#include "platform/gdi/operands.h"
#include "platform/gdi/raster.h"
#include "platform/gdi/routines.h"
#include "platform/gdi/scan.h"
#include "platform/win32/last_error.h"

#include <cstdlib>

namespace zk::gdi::detail {

void Pen::Span(LONG y, LONG x0, LONG x1) const {
  for (const RECTL& r : clip) {
    if (y < r.top || y >= r.bottom) continue;
    const LONG a = std::max(x0, r.left);
    const LONG b = std::min(x1, r.right);
    for (LONG x = a; x < b; ++x) {
      const ULONG d = Rop3UsesDest(rop) ? dst.Get(x, y) : 0;
      dst.Set(x, y, Rop3(rop, color, 0, d));
    }
  }
}

void Pen::Pixel(LONG x, LONG y) const { Span(y, x, x + 1); }

RECTL Pen::ClipBounds() const {
  if (clip.empty()) return {0, 0, 0, 0};
  RECTL b = clip.front();
  for (const RECTL& r : clip) {
    b = {std::min(b.left, r.left), std::min(b.top, r.top), std::max(b.right, r.right),
         std::max(b.bottom, r.bottom)};
  }
  return b;
}

void DrawLine(const Pen& pen, LONG x0, LONG y0, LONG x1, LONG y1) {
  const long long dx = static_cast<long long>(x1) - x0;
  const long long dy = static_cast<long long>(y1) - y0;
  const bool xMajor = std::llabs(dx) >= std::llabs(dy);
  const long long steps = xMajor ? std::llabs(dx) : std::llabs(dy);
  if (steps == 0) return;
  const long long major = xMajor ? dx : dy;
  const long long minor = xMajor ? dy : dx;
  const long long majorStep = major > 0 ? 1 : -1;
  const long long minorStep = minor > 0 ? 1 : -1;
  const long long absMinor = std::llabs(minor);
  // Pixel i of the line.
  const auto at = [&](long long i, long long& x, long long& y) {
    const long long m = (2 * i * absMinor + steps) / (2 * steps);
    const long long a = majorStep * i;
    const long long b = minorStep * m;
    x = x0 + (xMajor ? a : b);
    y = y0 + (xMajor ? b : a);
  };
  // Only the steps inside the clip bounds are walked: both coordinates are
  // monotonic in i, so the first and last inside steps are found by search.
  const RECTL bounds = pen.ClipBounds();
  if (IsEmpty(bounds)) return;
  const auto inside = [&](long long i, bool lowSide) {
    long long x = 0, y = 0;
    at(i, x, y);
    // lowSide: whether step i is not yet before the box; else not yet past it.
    const bool xOk = lowSide ? (x1 >= x0 ? x >= bounds.left : x < bounds.right)
                             : (x1 >= x0 ? x < bounds.right : x >= bounds.left);
    const bool yOk = lowSide ? (y1 >= y0 ? y >= bounds.top : y < bounds.bottom)
                             : (y1 >= y0 ? y < bounds.bottom : y >= bounds.top);
    return xOk && yOk;
  };
  long long lo = 0, hi = steps;  // first step not before the box
  while (lo < hi) {
    const long long mid = lo + (hi - lo) / 2;
    if (inside(mid, true)) hi = mid; else lo = mid + 1;
  }
  const long long first = lo;
  lo = first;
  hi = steps;  // first step past the box
  while (lo < hi) {
    const long long mid = lo + (hi - lo) / 2;
    if (inside(mid, false)) lo = mid + 1; else hi = mid;
  }
  for (long long i = first; i < lo; ++i) {
    long long x = 0, y = 0;
    at(i, x, y);
    pen.Pixel(static_cast<LONG>(x), static_cast<LONG>(y));
  }
}

BOOL LineTo(SURFOBJ* pso, CLIPOBJ* pco, BRUSHOBJ* pbo, LONG x1, LONG y1, LONG x2, LONG y2,
            RECTL* /*prclBounds*/, MIX mix) {
  return Guarded([&]() -> BOOL {
    const auto dst = BitmapView::Of(pso);
    if (!dst) return FailWith(ERROR_INVALID_PARAMETER);
    const BYTE rop = Rop3FromRop2(static_cast<BYTE>(mix));
    const auto color = SolidColor(pbo);
    if (Rop3UsesPattern(rop) && !color) return FailWith(ERROR_INVALID_PARAMETER);
    const RECTL box{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2) + 1,
                    std::max(y1, y2) + 1};
    const auto rects = DrawRects(pco, box, dst->Bounds());
    DrawLine(Pen{*dst, rects, color.value_or(0), rop}, x1, y1, x2, y2);
    return TRUE;
  });
}

}  // namespace zk::gdi::detail
