/*
 * Checks which pixels the engine's EngLineTo lights on an 8 x 8 surface. Each Drawn call starts
 * from a white surface, draws one black copy-pen line, optionally through a clip object, and
 * returns the changed pixels in row order. The cases pin down that the start point is drawn and
 * the end point is not in every direction, that a line far larger than the surface is clipped to
 * it, and that an XOR pen drawn twice leaves the surface as it was.
 */
#include "platform/gdi/clip_object.h"
#include "platform/gdi/engine.h"
#include "tests/platform/gdi/test_surface.h"

#include <gtest/gtest.h>

#include <vector>

namespace zk::gdi::test {
namespace {

using Points = std::vector<std::pair<LONG, LONG>>;

struct LineCase {
  const char* name;
  LONG x1, y1, x2, y2;
  Points expected;  // in row order
};

Points Drawn(LONG x1, LONG y1, LONG x2, LONG y2, CLIPOBJ* clip = nullptr) {
  TestSurface s(8, 8);
  s.FillAll(kWhite);
  BRUSHOBJ brush = Solid(kBlack);
  EXPECT_TRUE(EngLineTo(s.so(), clip, &brush, x1, y1, x2, y2, nullptr,
                        MakeMix(R2_COPYPEN, R2_COPYPEN)));
  return s.Marked(kWhite);
}

// Whatever the direction, the first point is drawn and the last is not: left from 5 to 1 lights 5
// down to 2, and a zero-length line lights nothing.
TEST(LineTest, LastPixelIsNotDrawn) {
  const std::vector<LineCase> cases{
      {"right", 1, 1, 5, 1, {{1, 1}, {2, 1}, {3, 1}, {4, 1}}},
      {"left", 5, 1, 1, 1, {{2, 1}, {3, 1}, {4, 1}, {5, 1}}},
      {"down", 2, 0, 2, 3, {{2, 0}, {2, 1}, {2, 2}}},
      {"up", 2, 3, 2, 0, {{2, 1}, {2, 2}, {2, 3}}},
      {"diagonal", 0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}}},
      {"anti-diagonal", 3, 0, 0, 3, {{3, 0}, {2, 1}, {1, 2}}},
      {"shallow", 0, 0, 6, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}, {5, 2}}},
      {"steep", 0, 0, 2, 6, {{0, 0}, {0, 1}, {1, 2}, {1, 3}, {1, 4}, {2, 5}}},
      {"single point", 4, 4, 4, 4, {}},
      {"one step", 4, 4, 5, 4, {{4, 4}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Drawn(c.x1, c.y1, c.x2, c.y2), c.expected);
  }
}

TEST(LineTest, HugeLineIsClippedWithoutWalkingIt) {
  // Row 5 across the whole surface: all 8 pixels, starting at x 0.
  const Points row = Drawn(-2000000000, 5, 2000000000, 5);
  ASSERT_EQ(row.size(), 8u);
  EXPECT_EQ(row.front(), (std::pair<LONG, LONG>{0, 5}));
  // The clip keeps columns 2 and 3, so the diagonal keeps only (2,2) and (3,3).
  ClipObject clip = ClipObject::Rect({2, 0, 4, 8});
  EXPECT_EQ(Drawn(0, 0, 7, 7, clip.get()), (Points{{2, 2}, {3, 3}}));
}

TEST(LineTest, XorPenTwiceRestores) {
  TestSurface s(8, 8);
  s.FillAll(0x123456);
  BRUSHOBJ brush = Solid(0xFFFFFF);
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(EngLineTo(s.so(), nullptr, &brush, 0, 7, 7, 0, nullptr,
                          MakeMix(R2_XORPEN, R2_XORPEN)));
    if (i == 0) {
      // XOR with white inverts every bit: 0x123456 becomes 0xEDCBA9 at (1,6), a point on this
      // line.
      EXPECT_EQ(s.At(1, 6), 0xEDCBA9u);
    }
  }
  EXPECT_TRUE(s.Marked(0x123456).empty());
}

}  // namespace
}  // namespace zk::gdi::test
