/*
 * Exercises the engine's path fills and strokes and the PathObject builder behind them. Each test
 * builds a figure in 28.4 fixed point through Fix, passes the PathObject's PATHOBJ to EngFillPath,
 * EngStrokePath or EngStrokeAndFillPath on a TestSurface filled with one colour, then reads pixels
 * back with At or Marked. The fill tests cover alternate and winding rules, pixel-centre sampling
 * under a clip, and Bezier curves; the stroke tests cover cosmetic and geometric widths and end
 * caps; the last test walks the path's records and bounds directly.
 */
#include "platform/gdi/clip_object.h"
#include "platform/gdi/engine.h"
#include "platform/gdi/path_object.h"
#include "platform/win32/errors.h"
#include "platform/win32/last_error.h"
#include "tests/platform/gdi/test_surface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <set>

namespace zk::gdi::test {
namespace {

POINTFIX Fix(double x, double y) {
  return {static_cast<FIX>(std::lround(x * 16)), static_cast<FIX>(std::lround(y * 16))};
}

// A pentagram drawn in one figure: its centre pentagon is crossed twice, so
// alternate fill leaves it open and winding fill covers it.
PathObject Star(double cx, double cy, double r) {
  PathObject path;
  for (int k = 0; k < 5; ++k) {
    // Stepping 4π/5 visits every second corner of a pentagon, starting at the top, so the five
    // edges cross.
    const double a = -std::numbers::pi / 2 + k * 4 * std::numbers::pi / 5;
    const POINTFIX p = Fix(cx + r * std::cos(a), cy + r * std::sin(a));
    if (k == 0) {
      path.MoveTo(p);
    } else {
      path.LineTo(p);
    }
  }
  path.CloseFigure();
  return path;
}

TEST(PathFillTest, StarAlternateVersusWinding) {
  TestSurface alternate(40, 40);
  TestSurface winding(40, 40);
  BRUSHOBJ brush = Solid(kBlack);
  for (auto* s : {&alternate, &winding}) {
    s->FillAll(kWhite);
    // The same star on both surfaces, only the fill mode below differs; with r 18 around (20, 21)
    // the top point is at (20, 3).
    PathObject star = Star(20, 21, 18);
    ASSERT_TRUE(EngFillPath(s->so(), star.get(), nullptr, &brush, nullptr,
                            MakeMix(R2_COPYPEN, R2_COPYPEN),
                            s == &alternate ? FP_ALTERNATEMODE : FP_WINDINGMODE));
  }
  EXPECT_EQ(alternate.At(20, 21), kWhite);  // centre
  EXPECT_EQ(winding.At(20, 21), kBlack);
  for (const auto* s : {&alternate, &winding}) {
    EXPECT_EQ(s->At(20, 6), kBlack);   // top point
    EXPECT_EQ(s->At(5, 16), kBlack);   // left point
    EXPECT_EQ(s->At(20, 38), kWhite);  // between the lower points
    EXPECT_EQ(s->At(1, 1), kWhite);
  }
  const auto a = alternate.Marked(kWhite);
  const auto w = winding.Marked(kWhite);
  // Winding covers exactly the alternate pixels and the centre pentagon.
  for (const auto& p : a) EXPECT_TRUE(std::count(w.begin(), w.end(), p)) << p.first << "," << p.second;
  // The centre pentagon adds more than 50 pixels on top of those.
  EXPECT_GT(w.size(), a.size() + 50);
}

TEST(PathFillTest, RectangleFillCoversPixelCentresInside) {
  TestSurface s(10, 10);
  s.FillAll(kWhite);
  PathObject path;
  path.MoveTo(Fix(2, 2));
  path.LineTo(Fix(7, 2));
  path.LineTo(Fix(7, 5.5));  // half a pixel: the centre of row 5 is on the edge
  path.LineTo(Fix(2, 5.5));
  path.CloseFigure();
  BRUSHOBJ brush = Solid(kBlack);
  // The clip keeps columns 0 to 5, cutting the figure's right edge at x 7 back to 6.
  ClipObject clip = ClipObject::Rect({0, 0, 6, 10});
  ASSERT_TRUE(EngFillPath(s.so(), path.get(), clip.get(), &brush, nullptr,
                          MakeMix(R2_COPYPEN, R2_COPYPEN), FP_ALTERNATEMODE));
  std::vector<std::pair<LONG, LONG>> expected;
  // Rows 2 to 4 and columns 2 to 5: centres 2.5 to 4.5 lie inside, row 5's centre 5.5 is on the
  // edge and left out, and column 6 falls to the clip.
  for (LONG y = 2; y < 5; ++y) {
    for (LONG x = 2; x < 6; ++x) expected.emplace_back(x, y);
  }
  EXPECT_EQ(s.Marked(kWhite), expected);
}

TEST(PathFillTest, BezierCircleIsSymmetric) {
  TestSurface s(21, 21);
  s.FillAll(kWhite);
  // Four cubic quarters of a circle around (10.5, 10.5); no pixel centre
  // lies on its outline.
  constexpr double r = 8.3, k = 0.5523 * r, c = 10.5;
  PathObject path;
  path.MoveTo(Fix(c + r, c));
  path.BezierTo(Fix(c + r, c + k), Fix(c + k, c + r), Fix(c, c + r));
  path.BezierTo(Fix(c - k, c + r), Fix(c - r, c + k), Fix(c - r, c));
  path.BezierTo(Fix(c - r, c - k), Fix(c - k, c - r), Fix(c, c - r));
  path.BezierTo(Fix(c + k, c - r), Fix(c + r, c - k), Fix(c + r, c));
  path.CloseFigure();
  // Adding Bezier segments sets PO_BEZIERS on the path.
  EXPECT_TRUE(path.get()->fl & PO_BEZIERS);
  BRUSHOBJ brush = Solid(kBlack);
  ASSERT_TRUE(EngFillPath(s.so(), path.get(), nullptr, &brush, nullptr,
                          MakeMix(R2_COPYPEN, R2_COPYPEN), FP_WINDINGMODE));
  for (LONG y = 0; y < 21; ++y) {
    for (LONG x = 0; x < 21; ++x) {
      // Mirror symmetry left to right and about the diagonal: an error in any one quarter would
      // break it.
      EXPECT_EQ(s.At(x, y), s.At(20 - x, y));
      EXPECT_EQ(s.At(x, y), s.At(y, x));
    }
  }
  EXPECT_EQ(s.At(10, 10), kBlack);
  // The circle's top is at 10.5 - 8.3 = 2.2, so row 2's centre 2.5 is inside and row 1's centre
  // 1.5 is not.
  EXPECT_EQ(s.At(10, 2), kBlack);
  EXPECT_EQ(s.At(10, 1), kWhite);
}

TEST(StrokeTest, CosmeticClosedFigureDrawsEachPixelOnce) {
  TestSurface s(8, 8);
  s.FillAll(kBlack);
  PathObject square;
  square.MoveTo(Fix(1, 1));
  square.LineTo(Fix(5, 1));
  square.LineTo(Fix(5, 5));
  square.LineTo(Fix(1, 5));
  // Corners at 1 and 5 make a 5 x 5 square whose outline has 16 pixels.
  square.CloseFigure();
  BRUSHOBJ brush = Solid(0xFFFFFF);
  LINEATTRS attrs{};
  // A cosmetic width is the integer field of elWidth, here 1.
  attrs.elWidth.l = 1;
  ASSERT_TRUE(EngStrokePath(s.so(), square.get(), nullptr, nullptr, &brush, nullptr, &attrs,
                            MakeMix(R2_XORPEN, R2_XORPEN)));
  // XOR would cancel a pixel drawn twice: all 16 outline pixels are lit.
  EXPECT_EQ(s.Marked(kBlack).size(), 16u);
  EXPECT_EQ(s.At(3, 3), kBlack);
}

TEST(StrokeTest, GeometricLineWithCaps) {
  struct Case {
    ULONG cap;
    RECTL box;
  };
  // Butt ends stop at the end points, columns 2 to 7; square ends reach half the width further,
  // columns 0 to 9.
  for (const Case& c : {Case{ENDCAP_BUTT, {2, 3, 8, 7}}, Case{ENDCAP_SQUARE, {0, 3, 10, 7}}}) {
    TestSurface s(12, 10);
    s.FillAll(kWhite);
    PathObject line;
    line.MoveTo(Fix(2, 5));
    line.LineTo(Fix(8, 5));
    LINEATTRS attrs{};
    // Geometric width 4, as a float, spreads 2 on each side of y 5, covering rows 3 to 6.
    attrs.fl = LA_GEOMETRIC;
    attrs.iEndCap = c.cap;
    attrs.iJoin = JOIN_MITER;
    attrs.elWidth.e = 4;
    BRUSHOBJ brush = Solid(kBlack);
    ASSERT_TRUE(EngStrokePath(s.so(), line.get(), nullptr, nullptr, &brush, nullptr, &attrs,
                              MakeMix(R2_COPYPEN, R2_COPYPEN)));
    std::vector<std::pair<LONG, LONG>> expected;
    for (LONG y = c.box.top; y < c.box.bottom; ++y) {
      for (LONG x = c.box.left; x < c.box.right; ++x) expected.emplace_back(x, y);
    }
    EXPECT_EQ(s.Marked(kWhite), expected) << "cap " << c.cap;
  }
}

TEST(StrokeTest, StrokeAndFillDrawsBoth) {
  TestSurface s(10, 10);
  s.FillAll(kWhite);
  PathObject path;
  path.MoveTo(Fix(1, 1));
  path.LineTo(Fix(8, 1));
  path.LineTo(Fix(8, 8));
  path.LineTo(Fix(1, 8));
  path.CloseFigure();
  BRUSHOBJ stroke = Solid(0x0000FF);
  BRUSHOBJ fill = Solid(0x00FF00);
  LINEATTRS attrs{};
  attrs.elWidth.l = 1;
  ASSERT_TRUE(EngStrokeAndFillPath(s.so(), path.get(), nullptr, nullptr, &stroke, &attrs, &fill,
                                   nullptr, MakeMix(R2_COPYPEN, R2_COPYPEN), FP_WINDINGMODE));
  // The stroke colour on a corner and on the right edge, the fill colour inside, nothing outside.
  EXPECT_EQ(s.At(1, 1), 0x0000FFu);
  EXPECT_EQ(s.At(8, 4), 0x0000FFu);
  EXPECT_EQ(s.At(4, 4), 0x00FF00u);
  EXPECT_EQ(s.At(9, 9), kWhite);
  // Cleared so the error read below comes from the refused fill mode 7.
  SetLastError(0);
  EXPECT_FALSE(EngFillPath(s.so(), path.get(), nullptr, &fill, nullptr,
                           MakeMix(R2_COPYPEN, R2_COPYPEN), 7));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(PathObjectTest, EnumeratesFiguresAsRecords) {
  PathObject path;
  path.MoveTo(Fix(0, 0));
  path.LineTo(Fix(1, 0));
  path.BezierTo(Fix(2, 0), Fix(2, 1), Fix(2, 2));
  path.CloseFigure();
  path.MoveTo(Fix(5, 5));
  path.LineTo(Fix(6, 6.5));
  PATHOBJ* po = path.get();
  // The Bezier sets PO_BEZIERS, and the point at 6.5 clears PO_ALL_INTEGERS.
  EXPECT_EQ(po->fl & (PO_BEZIERS | PO_ALL_INTEGERS), PO_BEZIERS);
  PATHOBJ_vEnumStart(po);
  std::vector<std::pair<FLONG, ULONG>> records;
  PATHDATA pd{};
  BOOL more = TRUE;
  // PATHOBJ_bEnum returns FALSE together with the last record, so recording after each call keeps
  // that one too.
  while (more) {
    more = PATHOBJ_bEnum(po, &pd);
    records.emplace_back(pd.flags, pd.count);
  }
  // The first figure gives its move and line as one record of 2, then the closed Bezier's 3
  // points; the open second figure is one record of 2 that both begins and ends it.
  const std::vector<std::pair<FLONG, ULONG>> expected{
      {PD_BEGINSUBPATH, 2},
      {PD_BEZIERS | PD_ENDSUBPATH | PD_CLOSEFIGURE, 3},
      {PD_BEGINSUBPATH | PD_ENDSUBPATH, 2},
  };
  EXPECT_EQ(records, expected);
  RECTFX bounds{};
  PATHOBJ_vGetBounds(po, &bounds);
  // Bounds in FIX: right x 6 is 96, bottom y 6.5 is 104.
  EXPECT_EQ(bounds.xRight, 6 * 16);
  EXPECT_EQ(bounds.yBottom, 6 * 16 + 8);
}

}  // namespace
}  // namespace zk::gdi::test
