/*
 * Builds driver-visible paths and reads them back. PathObject turns move, line, Bezier and close
 * calls into PATHDATA-style records, tracking whether a figure is open and where it starts. After
 * each edit it refreshes the PATHOBJ flags and curve count. The C enumeration functions walk those
 * records with a cursor that PATHOBJ_vEnumStart resets. Flatten uses that enumeration to turn any
 * PATHOBJ into pixel polylines, subdividing Beziers. XformObject carries an XFORML so that
 * XFORMOBJ_iGetXform can classify it.
 */
#include "platform/gdi/path.h"

#include "platform/gdi/engine.h"
#include "platform/gdi/path_object.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zk::gdi {
namespace detail {

// Derives from PATHOBJ so the pointer given to drivers can be cast back to this in the enumeration
// functions.
struct PathImpl : PATHOBJ {
  struct Record {
    FLONG flags;
    std::vector<POINTFIX> points;
  };
  std::vector<Record> records;
  std::size_t next = 0;
  bool figureOpen = false;
  POINTFIX start{};

  void EndFigure(FLONG extra) {
    // With no open figure, for example two MoveTo calls in a row, nothing is marked.
    if (figureOpen && !records.empty()) records.back().flags |= PD_ENDSUBPATH | extra;
    figureOpen = false;
  }
  // The record new points of the kind go to, opening one when needed.
  Record& Current(FLONG kind) {
    if (!figureOpen) {
      // Each figure's first record starts with the MoveTo point, as PATHDATA requires.
      records.push_back({PD_BEGINSUBPATH | kind, {start}});
      figureOpen = true;
    } else if ((records.back().flags & PD_BEZIERS) != kind) {
      // A change between lines and Beziers inside a figure starts a record without
      // PD_BEGINSUBPATH.
      records.push_back({kind, {}});
    }
    return records.back();
  }
  void Recount() {
    fl = PO_ALL_INTEGERS;
    cCurves = 0;
    for (const Record& r : records) {
      if (r.flags & PD_BEZIERS) fl |= PO_BEZIERS;
      for (const POINTFIX& p : r.points) {
        // Any coordinate with bits below kFixOne set clears PO_ALL_INTEGERS.
        if ((p.x | p.y) & (kFixOne - 1)) fl &= ~PO_ALL_INTEGERS;
      }
    }
    for (const Record& r : records) {
      const auto n = static_cast<ULONG>(r.points.size());
      // The leading point of a begin record is not a curve. For example, MoveTo, two LineTo calls
      // and one BezierTo make records {start,a,b} and {c1,c2,e}, so cCurves is 2 + 1 = 3.
      const ULONG own = (r.flags & PD_BEGINSUBPATH) ? (n > 0 ? n - 1 : 0) : n;
      cCurves += (r.flags & PD_BEZIERS) ? own / 3 : own;
    }
  }
};

struct XformImpl : XFORMOBJ {
  XFORML xform;
};

namespace {

PointD ToPixels(const POINTFIX& p) { return {p.x / double(kFixOne), p.y / double(kFixOne)}; }

void FlattenBezier(const PointD& p0, const PointD& p1, const PointD& p2, const PointD& p3,
                   int depth, std::vector<PointD>& out) {
  const auto distance = [&](const PointD& p) {
    const double dx = p3.x - p0.x, dy = p3.y - p0.y;
    const double len = std::hypot(dx, dy);
    if (len == 0) return std::hypot(p.x - p0.x, p.y - p0.y);
    return std::abs((p.x - p0.x) * dy - (p.y - p0.y) * dx) / len;
  };
  // A segment stops splitting when both control points lie within 0.25 pixel of the chord, or at
  // depth 16. Only the end point is appended, because the start is already in out.
  if (depth >= 16 || std::max(distance(p1), distance(p2)) <= 0.25) {
    out.push_back(p3);
    return;
  }
  const auto mid = [](const PointD& a, const PointD& b) {
    return PointD{(a.x + b.x) / 2, (a.y + b.y) / 2};
  };
  // De Casteljau splitting at t = 0.5.
  const PointD p01 = mid(p0, p1), p12 = mid(p1, p2), p23 = mid(p2, p3);
  const PointD p012 = mid(p01, p12), p123 = mid(p12, p23);
  const PointD m = mid(p012, p123);
  FlattenBezier(p0, p01, p012, m, depth + 1, out);
  FlattenBezier(m, p123, p23, p3, depth + 1, out);
}

}  // namespace

std::vector<Figure> Flatten(PATHOBJ* path) {
  std::vector<Figure> figures;
  if (path == nullptr) return figures;
  PATHOBJ_vEnumStart(path);
  PATHDATA data{};
  BOOL more = TRUE;
  while (more) {
    more = PATHOBJ_bEnum(path, &data);
    // Empty records add nothing, but the loop still ends by the value PATHOBJ_bEnum returned.
    if (data.count == 0 || data.pptfx == nullptr) continue;
    std::size_t i = 0;
    // A record without PD_BEGINSUBPATH continues the last figure; if there is none yet, its first
    // point opens one.
    if ((data.flags & PD_BEGINSUBPATH) || figures.empty()) {
      figures.push_back({{ToPixels(data.pptfx[0])}, false});
      i = 1;
    }
    auto& points = figures.back().points;
    if (data.flags & PD_BEZIERS) {
      // Points left over after the last full group of three are ignored.
      for (; i + 2 < data.count; i += 3) {
        FlattenBezier(points.back(), ToPixels(data.pptfx[i]), ToPixels(data.pptfx[i + 1]),
                      ToPixels(data.pptfx[i + 2]), 0, points);
      }
    } else {
      for (; i < data.count; ++i) points.push_back(ToPixels(data.pptfx[i]));
    }
    if (data.flags & PD_CLOSEFIGURE) figures.back().closed = true;
  }
  return figures;
}

}  // namespace detail

PathObject::PathObject() : impl_(std::make_unique<detail::PathImpl>()) {
  impl_->fl = PO_ALL_INTEGERS;
  impl_->cCurves = 0;
}
PathObject::PathObject(PathObject&&) noexcept = default;
PathObject& PathObject::operator=(PathObject&&) noexcept = default;
PathObject::~PathObject() = default;

void PathObject::MoveTo(POINTFIX p) {
  impl_->EndFigure(0);
  impl_->start = p;
}

void PathObject::LineTo(POINTFIX p) {
  impl_->Current(0).points.push_back(p);
  impl_->Recount();
}

void PathObject::BezierTo(POINTFIX c1, POINTFIX c2, POINTFIX end) {
  auto& points = impl_->Current(PD_BEZIERS).points;
  points.insert(points.end(), {c1, c2, end});
  impl_->Recount();
}

void PathObject::CloseFigure() {
  impl_->EndFigure(PD_CLOSEFIGURE);
  impl_->Recount();
}

PATHOBJ* PathObject::get() const {
  // The last figure ends where the path ends.
  if (!impl_->records.empty()) impl_->records.back().flags |= PD_ENDSUBPATH;
  return impl_.get();
}

XformObject::XformObject(const XFORML& xform) : impl_(std::make_unique<detail::XformImpl>()) {
  impl_->ulReserved = 0;
  impl_->xform = xform;
}
XformObject::XformObject(XformObject&&) noexcept = default;
XformObject& XformObject::operator=(XformObject&&) noexcept = default;
XformObject::~XformObject() = default;
XFORMOBJ* XformObject::get() const { return impl_.get(); }

}  // namespace zk::gdi

using zk::gdi::detail::PathImpl;

extern "C" void PATHOBJ_vEnumStart(PATHOBJ* ppo) {
  // Restarts enumeration at the first record.
  if (ppo != nullptr) static_cast<PathImpl*>(ppo)->next = 0;
}

extern "C" BOOL PATHOBJ_bEnum(PATHOBJ* ppo, PATHDATA* ppd) {
  if (ppo == nullptr || ppd == nullptr) return FALSE;
  auto& impl = *static_cast<PathImpl*>(ppo);
  if (impl.next >= impl.records.size()) {
    *ppd = PATHDATA{0, 0, nullptr};
    return FALSE;
  }
  auto& record = impl.records[impl.next++];
  *ppd = PATHDATA{record.flags, static_cast<ULONG>(record.points.size()), record.points.data()};
  // The last record comes with FALSE, so callers must use the data before testing the result, as
  // Flatten does. An empty path gives zeroed data and FALSE.
  return impl.next < impl.records.size() ? TRUE : FALSE;
}

extern "C" void PATHOBJ_vGetBounds(PATHOBJ* ppo, RECTFX* prectfx) {
  if (ppo == nullptr || prectfx == nullptr) return;
  const auto& impl = *static_cast<PathImpl*>(ppo);
  // The bounds start inverted so that the first point sets them; a path with no points gives an
  // all-zero rectangle.
  RECTFX b{std::numeric_limits<FIX>::max(), std::numeric_limits<FIX>::max(),
           std::numeric_limits<FIX>::min(), std::numeric_limits<FIX>::min()};
  bool any = false;
  for (const auto& r : impl.records) {
    for (const POINTFIX& p : r.points) {
      b = {std::min(b.xLeft, p.x), std::min(b.yTop, p.y), std::max(b.xRight, p.x),
           std::max(b.yBottom, p.y)};
      any = true;
    }
  }
  *prectfx = any ? b : RECTFX{0, 0, 0, 0};
}

extern "C" ULONG XFORMOBJ_iGetXform(XFORMOBJ* pxo, XFORML* pxform) {
  if (pxo == nullptr) {
    // A null object means the identity transform.
    if (pxform != nullptr) *pxform = XFORML{1, 0, 0, 1, 0, 0};
    return GX_IDENTITY;
  }
  const XFORML& m = static_cast<zk::gdi::detail::XformImpl*>(pxo)->xform;
  if (pxform != nullptr) *pxform = m;
  // The tests run in order, general, then scale, then offset. So {2,0,0,2,5,5} is GX_SCALE even
  // though it also has an offset.
  if (m.eM12 != 0 || m.eM21 != 0) return GX_GENERAL;
  if (m.eM11 != 1 || m.eM22 != 1) return GX_SCALE;
  return (m.eDx != 0 || m.eDy != 0) ? GX_OFFSET : GX_IDENTITY;
}
