// Rasterising lines and polygons onto a surface through clip rectangles.
#pragma once

#include "platform/gdi/bitmap_view.h"
#include "platform/gdi/path.h"

#include <span>
#include <vector>

namespace zk::gdi::detail {

// A solid colour under a ROP3 (pattern = colour) for pixels that pass the
// clip rectangles.
struct Pen {
  const BitmapView& dst;
  std::span<const RECTL> clip;
  ULONG color;
  BYTE rop;

  void Span(LONG y, LONG x0, LONG x1) const;  // [x0, x1) of row y
  void Pixel(LONG x, LONG y) const;
  RECTL ClipBounds() const;
};

// A cosmetic line from (x0, y0) to (x1, y1), the last pixel not drawn:
// along the major axis one pixel per step, the minor coordinate rounded to
// the nearest (halves away from the start).
void DrawLine(const Pen& pen, LONG x0, LONG y0, LONG x1, LONG y1);

// Fills the polygons (each closed implicitly) over the pixels whose centres
// lie inside: odd crossings (alternate) or non-zero winding. Every pixel is
// touched at most once.
void FillPolygons(const Pen& pen, const std::vector<std::vector<PointD>>& polygons, bool winding);

}  // namespace zk::gdi::detail
