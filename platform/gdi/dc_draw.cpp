// Shapes, lines and rectangle fills: each becomes a path, line or pattern
// blit call on the driver when the surface hooks it, else on the engine.
//
// Paths are in 28.4 device pixels. A cosmetic pen's point (x, y) is pixel
// (x, y); a fill covers the pixels whose centres lie inside the path. So the
// outline of Rectangle(l, t, r, b) runs through (l, t) and (r - 1, b - 1)
// and its fill covers columns l to r - 2 inside it: the right and bottom
// edges stay out, with a pen or without. Wide pens are centred on the pixel
// centres of that outline.
#include "platform/gdi/dc_context.h"
#include "platform/gdi/detail.h"
#include "platform/gdi/engine.h"
#include "platform/gdi/path_object.h"
#include "platform/gdi/clip_object.h"
#include "platform/win32/last_error.h"

#include <algorithm>
#include <span>
#include <vector>

namespace zk::gdi::detail {
namespace {

// Four cubic Beziers per ellipse: the control distance of a quarter circle.
constexpr double kQuarterKappa = 0.5522847498;

FIX ToFix(double v) { return static_cast<FIX>(v * kFixOne + (v >= 0 ? 0.5 : -0.5)); }
POINTFIX Fix(double x, double y) { return {ToFix(x), ToFix(y)}; }

struct Stroke {
  bool draw = false;
  bool geometric = false;
  LONG width = 0;
  bool insideFrame = false;
  ULONG color = 0;
};

Stroke PenStroke(const DeviceContext& dc, const Target& t) {
  Stroke s;
  const auto* pen = dc.pen ? std::get_if<PenData>(&dc.pen->data) : nullptr;
  if (pen == nullptr || pen->style == PS_NULL) return s;
  s.draw = true;
  s.width = pen->width;
  s.geometric = pen->width > 1;
  s.insideFrame = pen->style == PS_INSIDEFRAME;
  s.color = t.Color(pen->color);
  return s;
}

// The brush's colour, or nullopt for the null brush.
std::optional<ULONG> BrushFill(const GdiObject* brush, const Target& t) {
  const auto* data = brush != nullptr ? std::get_if<BrushData>(&brush->data) : nullptr;
  if (data == nullptr || data->null) return std::nullopt;
  return t.Color(data->color);
}

// Where a figure's points go: wide pens stroke along pixel centres.
double Shift(const Stroke& s) { return s.geometric ? 0.5 : 0.0; }

LINEATTRS Attributes(const Stroke& s) {
  LINEATTRS attrs{};
  attrs.iJoin = JOIN_ROUND;
  attrs.iEndCap = ENDCAP_ROUND;
  attrs.eMiterLimit = 10.0f;
  if (s.geometric) {
    attrs.fl = LA_GEOMETRIC;
    attrs.elWidth.e = static_cast<FLOATL>(s.width);
  } else {
    attrs.elWidth.l = 1;
  }
  return attrs;
}

const XFORML kIdentity{1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f};

// Strokes and fills a closed figure: one stroke-and-fill call when the
// driver takes it or nobody hooks either part, else the parts on their own
// so that each hooked part reaches the driver.
BOOL DrawFigure(const Target& t, PathObject& path, const Stroke& stroke,
                std::optional<ULONG> fill) {
  if (!stroke.draw && !fill) return TRUE;
  ClipObject clip = ClipObject::Rect(t.Bounds());
  XformObject xform(kIdentity);
  LINEATTRS attrs = Attributes(stroke);
  BRUSHOBJ pen{stroke.color, nullptr, 0};
  BRUSHOBJ brush{fill.value_or(0), nullptr, 0};
  POINTL origin{0, 0};
  const auto strokeIt = [&] {
    PATHOBJ_vEnumStart(path.get());
    return t.Route(INDEX_DrvStrokePath, HOOK_STROKEPATH, &EngStrokePath)(
        t.so, path.get(), clip.get(), xform.get(), &pen, &origin, &attrs, kCopyPen);
  };
  const auto fillIt = [&] {
    PATHOBJ_vEnumStart(path.get());
    return t.Route(INDEX_DrvFillPath, HOOK_FILLPATH, &EngFillPath)(
        t.so, path.get(), clip.get(), &brush, &origin, kCopyPen, FP_ALTERNATEMODE);
  };
  if (!stroke.draw) return fillIt();
  if (!fill) return strokeIt();
  const auto both =
      t.Route(INDEX_DrvStrokeAndFillPath, HOOK_STROKEANDFILLPATH, &EngStrokeAndFillPath);
  if (both == &EngStrokeAndFillPath && (t.hooks & (HOOK_FILLPATH | HOOK_STROKEPATH)) != 0) {
    return fillIt() && strokeIt();
  }
  return both(t.so, path.get(), clip.get(), xform.get(), &pen, &attrs, &brush, &origin, kCopyPen,
              FP_ALTERNATEMODE);
}

// The outline box of a shape in path coordinates: (l, t) to (r - 1, b - 1),
// pulled in for an inside-frame pen so that the pen stays within the box.
struct Box {
  double left, top, right, bottom;
};

Box ShapeBox(INT left, INT top, INT right, INT bottom, const Stroke& s) {
  Box b{static_cast<double>(std::min(left, right)), static_cast<double>(std::min(top, bottom)),
        static_cast<double>(std::max(left, right) - 1),
        static_cast<double>(std::max(top, bottom) - 1)};
  if (s.insideFrame && s.geometric) {
    const double inset =
        std::min({(s.width - 1) / 2.0, (b.right - b.left) / 2, (b.bottom - b.top) / 2});
    b = {b.left + inset, b.top + inset, b.right - inset, b.bottom - inset};
  }
  const double shift = Shift(s);
  return {b.left + shift, b.top + shift, b.right + shift, b.bottom + shift};
}

// What a shape call needs: the DC and its surface.
struct Drawing {
  std::shared_ptr<DeviceContext> dc;
  Target target;
};

std::optional<Drawing> Begin(HDC hdc) {
  auto dc = FindDC(hdc);
  if (!dc) return std::nullopt;
  auto target = DrawTarget(*dc);
  if (!target) return std::nullopt;
  return Drawing{std::move(dc), *target};
}

BOOL StrokeLine(const Target& t, const Stroke& s, POINTL from, POINTL to) {
  ClipObject clip = ClipObject::Rect(t.Bounds());
  BRUSHOBJ pen{s.color, nullptr, 0};
  if (!s.geometric) {
    RECTL bounds{std::min(from.x, to.x), std::min(from.y, to.y), std::max(from.x, to.x) + 1,
                 std::max(from.y, to.y) + 1};
    if (const auto own = t.Route<PFN_DrvLineTo>(INDEX_DrvLineTo, HOOK_LINETO, nullptr)) {
      // A driver may refuse a line; it then gets it as a path.
      if (own(t.so, clip.get(), &pen, from.x, from.y, to.x, to.y, &bounds, kCopyPen)) return TRUE;
    } else if ((t.hooks & HOOK_STROKEPATH) == 0) {
      return EngLineTo(t.so, clip.get(), &pen, from.x, from.y, to.x, to.y, &bounds, kCopyPen);
    }
  }
  const double shift = Shift(s);
  PathObject path;
  path.MoveTo(Fix(from.x + shift, from.y + shift));
  path.LineTo(Fix(to.x + shift, to.y + shift));
  return DrawFigure(t, path, s, std::nullopt);
}

}  // namespace
}  // namespace zk::gdi::detail

namespace gd = zk::gdi::detail;

BOOL Rectangle(HDC hdc, INT left, INT top, INT right, INT bottom) {
  const auto d = gd::Begin(hdc);
  if (!d) return FALSE;
  const gd::Stroke stroke = gd::PenStroke(*d->dc, d->target);
  const gd::Box b = gd::ShapeBox(left, top, right, bottom, stroke);
  zk::gdi::PathObject path;
  path.MoveTo(gd::Fix(b.left, b.top));
  path.LineTo(gd::Fix(b.right, b.top));
  path.LineTo(gd::Fix(b.right, b.bottom));
  path.LineTo(gd::Fix(b.left, b.bottom));
  path.CloseFigure();
  return gd::Guarded([&] {
    return gd::DrawFigure(d->target, path, stroke, gd::BrushFill(d->dc->brush.get(), d->target));
  });
}

BOOL Ellipse(HDC hdc, INT left, INT top, INT right, INT bottom) {
  const auto d = gd::Begin(hdc);
  if (!d) return FALSE;
  const gd::Stroke stroke = gd::PenStroke(*d->dc, d->target);
  const gd::Box b = gd::ShapeBox(left, top, right, bottom, stroke);
  const double cx = (b.left + b.right) / 2, cy = (b.top + b.bottom) / 2;
  const double rx = (b.right - b.left) / 2, ry = (b.bottom - b.top) / 2;
  const double kx = rx * gd::kQuarterKappa, ky = ry * gd::kQuarterKappa;
  zk::gdi::PathObject path;
  path.MoveTo(gd::Fix(cx + rx, cy));
  path.BezierTo(gd::Fix(cx + rx, cy + ky), gd::Fix(cx + kx, cy + ry), gd::Fix(cx, cy + ry));
  path.BezierTo(gd::Fix(cx - kx, cy + ry), gd::Fix(cx - rx, cy + ky), gd::Fix(cx - rx, cy));
  path.BezierTo(gd::Fix(cx - rx, cy - ky), gd::Fix(cx - kx, cy - ry), gd::Fix(cx, cy - ry));
  path.BezierTo(gd::Fix(cx + kx, cy - ry), gd::Fix(cx + rx, cy - ky), gd::Fix(cx + rx, cy));
  path.CloseFigure();
  return gd::Guarded([&] {
    return gd::DrawFigure(d->target, path, stroke, gd::BrushFill(d->dc->brush.get(), d->target));
  });
}

BOOL Polygon(HDC hdc, const POINT* points, INT count) {
  if (points == nullptr || count < 2) return FailWith(ERROR_INVALID_PARAMETER);
  const auto d = gd::Begin(hdc);
  if (!d) return FALSE;
  const gd::Stroke stroke = gd::PenStroke(*d->dc, d->target);
  const double shift = gd::Shift(stroke);
  const std::span<const POINT> figure(points, static_cast<std::size_t>(count));
  zk::gdi::PathObject path;
  path.MoveTo(gd::Fix(figure[0].x + shift, figure[0].y + shift));
  for (const POINT& p : figure.subspan(1)) path.LineTo(gd::Fix(p.x + shift, p.y + shift));
  path.CloseFigure();
  return gd::Guarded([&] {
    return gd::DrawFigure(d->target, path, stroke, gd::BrushFill(d->dc->brush.get(), d->target));
  });
}

BOOL MoveToEx(HDC hdc, INT x, INT y, POINT* previous) {
  const auto dc = gd::FindDC(hdc);
  if (!dc) return FALSE;
  if (previous != nullptr) *previous = dc->position;
  dc->position = {x, y};
  return TRUE;
}

BOOL LineTo(HDC hdc, INT x, INT y) {
  const auto d = gd::Begin(hdc);
  if (!d) return FALSE;
  const POINTL from = d->dc->position;
  d->dc->position = {x, y};
  const gd::Stroke stroke = gd::PenStroke(*d->dc, d->target);
  if (!stroke.draw) return TRUE;
  return gd::Guarded([&] { return gd::StrokeLine(d->target, stroke, from, POINTL{x, y}); });
}

INT FillRect(HDC hdc, const RECT* rect, HBRUSH brush) {
  if (rect == nullptr) return FailWith(ERROR_INVALID_PARAMETER);
  const auto object = gd::FindObject(brush);
  if (!object || !std::holds_alternative<gd::BrushData>(object->data)) {
    return FailWith(ERROR_INVALID_HANDLE);
  }
  const auto d = gd::Begin(hdc);
  if (!d) return FALSE;
  const auto color = gd::BrushFill(object.get(), d->target);
  if (!color || gd::IsEmpty(*rect)) return TRUE;
  return gd::Guarded([&] {
    const gd::Target& t = d->target;
    zk::gdi::ClipObject clip = zk::gdi::ClipObject::Rect(t.Bounds());
    BRUSHOBJ pattern{*color, nullptr, 0};
    POINTL origin{0, 0};
    RECTL target = *rect;
    return t.Route(INDEX_DrvBitBlt, HOOK_BITBLT, &EngBitBlt)(
        t.so, nullptr, nullptr, clip.get(), nullptr, &target, nullptr, nullptr, &pattern, &origin,
        MakeRop4(ROP3_PATCOPY, ROP3_PATCOPY));
  });
}
