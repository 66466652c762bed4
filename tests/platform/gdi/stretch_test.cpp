/*
 * Checks the pixels that EngStretchBlt, EngStretchBltROP and EngPlgBlt produce on small
 * TestSurfaces. A grid of colours is loaded into the source, the destination is sized to the
 * expected grid and filled white, and the whole destination is read back as a grid and compared.
 * The cases cover nearest-pixel scaling up and down, mirroring by reversed rectangle edges,
 * halftone averaging, a clip with a raster op, a mask stretched with its source, and parallelogram
 * mapping.
 */
#include "platform/gdi/clip_object.h"
#include "platform/gdi/engine.h"
#include "tests/platform/gdi/test_surface.h"

#include <gtest/gtest.h>

#include <vector>

namespace zk::gdi::test {
namespace {

using Grid = std::vector<std::vector<ULONG>>;

// Rows of the grid are y and entries are x, so g[y][x] goes to pixel (x, y).
void Load(const TestSurface& s, const Grid& g) {
  for (std::size_t y = 0; y < g.size(); ++y) {
    for (std::size_t x = 0; x < g[y].size(); ++x) s.Put(LONG(x), LONG(y), g[y][x]);
  }
}

Grid Read(const TestSurface& s) {
  Grid g(std::size_t(s.height()), std::vector<ULONG>(std::size_t(s.width())));
  for (LONG y = 0; y < s.height(); ++y) {
    for (LONG x = 0; x < s.width(); ++x) g[y][x] = s.At(x, y);
  }
  return g;
}

// W is the white that fills every destination first, so pixels left unwritten read as W.
constexpr ULONG A = 0x0000FF, B = 0x00FF00, C = 0xFF0000, D = 0x102030, W = 0xFFFFFF;

struct StretchCase {
  const char* name;
  Grid source;
  RECTL dst;
  RECTL src;
  ULONG mode;
  Grid expected;  // of a destination the size of the expected grid, white before
};

TEST(StretchTest, KnownResults) {
  const Grid two{{A, B}, {C, D}};
  const std::vector<StretchCase> cases{
      {"nearest up", two, {0, 0, 4, 4}, {0, 0, 2, 2}, COLORONCOLOR,
       {{A, A, B, B}, {A, A, B, B}, {C, C, D, D}, {C, C, D, D}}},
      {"nearest down picks pixel centres",
       {{A, B, C, D}, {B, C, D, A}, {C, D, A, B}, {D, A, B, C}},
       {0, 0, 2, 2}, {0, 0, 4, 4}, COLORONCOLOR, {{C, A}, {A, C}}},
      {"mirrored destination", two, {2, 0, 0, 2}, {0, 0, 2, 2}, COLORONCOLOR, {{B, A}, {D, C}}},
      {"mirrored source", two, {0, 0, 2, 2}, {0, 2, 2, 0}, COLORONCOLOR, {{C, D}, {A, B}}},
      {"halftone averages 2x2 blocks",
       {{0x000000, 0x0A1400, 0x646464, 0x646464},
        {0x140A00, 0x1E1E00, 0x646464, 0x646464},
        {0xC80000, 0x000000, 0x02FC10, 0x020000},
        {0x000000, 0x000000, 0x020010, 0x0200FC}},
       {0, 0, 2, 2}, {0, 0, 4, 4}, HALFTONE,
       {{0x0F0F00, 0x646464}, {0x320000, 0x023F47}}},
      {"halftone at 1:1 is a copy", {{A, B, C}, {D, W, A}}, {0, 0, 3, 2}, {0, 0, 3, 2}, HALFTONE,
       {{A, B, C}, {D, W, A}}},
      {"source past its surface leaves the rest", two, {0, 0, 4, 2}, {1, 0, 3, 2}, COLORONCOLOR,
       {{B, B, W, W}, {D, D, W, W}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestSurface src(LONG(c.source[0].size()), LONG(c.source.size()));
    Load(src, c.source);
    TestSurface dst(LONG(c.expected[0].size()), LONG(c.expected.size()));
    dst.FillAll(W);
    RECTL d = c.dst;
    RECTL s = c.src;
    ASSERT_TRUE(EngStretchBlt(dst.so(), src.so(), nullptr, nullptr, nullptr, nullptr, nullptr, &d,
                              &s, nullptr, c.mode));
    EXPECT_EQ(Read(dst), c.expected);
  }
}

// The 1 by 1 source is stretched to 4 by 4 under a clip of columns 0 and 1; SRCINVERT XORs
// 0x0F0F0F into 0xF0F0F0 to give 0xFFFFFF inside, and column 2 keeps its 0xF0F0F0.
TEST(StretchTest, ClipAndRopApply) {
  TestSurface src(1, 1);
  src.Put(0, 0, 0x0F0F0F);
  TestSurface dst(4, 4);
  dst.FillAll(0xF0F0F0);
  ClipObject clip = ClipObject::Rect({0, 0, 2, 4});
  RECTL d{0, 0, 4, 4};
  RECTL s{0, 0, 1, 1};
  ASSERT_TRUE(EngStretchBltROP(dst.so(), src.so(), nullptr, clip.get(), nullptr, nullptr, nullptr,
                               &d, &s, nullptr, COLORONCOLOR, nullptr,
                               MakeRop4(ROP3_SRCINVERT, ROP3_SRCINVERT)));
  EXPECT_EQ(dst.At(1, 3), 0xFFFFFFu);
  EXPECT_EQ(dst.At(2, 0), 0xF0F0F0u);
}

TEST(StretchTest, MaskIsStretchedWithTheSource) {
  TestSurface src(2, 1);
  src.FillAll(A);
  TestSurface mask(2, 1, BMF_1BPP);
  // In a 1 bpp row the top bit 0x80 is the leftmost pixel.
  mask.row(0)[0] = 0x80;  // left pixel set
  TestSurface dst(4, 1);
  dst.FillAll(W);
  RECTL d{0, 0, 4, 1};
  RECTL s{0, 0, 2, 1};
  POINTL m{0, 0};
  ASSERT_TRUE(EngStretchBlt(dst.so(), src.so(), mask.so(), nullptr, nullptr, nullptr, nullptr, &d,
                            &s, &m, COLORONCOLOR));
  // Stretched from 2 to 4 pixels, the set mask bit covers destination columns 0 and 1, which take
  // the source colour, while the clear bit leaves columns 2 and 3 white.
  EXPECT_EQ(Read(dst), (Grid{{A, A, W, W}}));
}

TEST(PlgBltTest, AxisAlignedAndRotated) {
  const Grid two{{A, B}, {C, D}};
  TestSurface src(2, 2);
  Load(src, two);
  RECTL s{0, 0, 2, 2};
  {
    TestSurface dst(4, 4);
    dst.FillAll(W);
    // The three points, in FIX units, are where the source's upper-left, upper-right and
    // lower-left corners land; here they span 4 by 4, doubling the source.
    POINTFIX p[3] = {{0, 0}, {LongToFix(4), 0}, {0, LongToFix(4)}};
    ASSERT_TRUE(EngPlgBlt(dst.so(), src.so(), nullptr, nullptr, nullptr, nullptr, nullptr, p, &s,
                          nullptr, COLORONCOLOR));
    EXPECT_EQ(Read(dst), (Grid{{A, A, B, B}, {A, A, B, B}, {C, C, D, D}, {C, C, D, D}}));
  }
  {
    // A quarter turn clockwise: the upper-left corner goes to the top right.
    TestSurface dst(2, 2);
    dst.FillAll(W);
    // Upper-left goes to (2, 0), upper-right to (2, 2) and lower-left to (0, 0), so the source's
    // top row A, B runs down the right column and C, D down the left.
    POINTFIX p[3] = {{LongToFix(2), 0}, {LongToFix(2), LongToFix(2)}, {0, 0}};
    ASSERT_TRUE(EngPlgBlt(dst.so(), src.so(), nullptr, nullptr, nullptr, nullptr, nullptr, p, &s,
                          nullptr, COLORONCOLOR));
    EXPECT_EQ(Read(dst), (Grid{{C, A}, {D, B}}));
  }
}

}  // namespace
}  // namespace zk::gdi::test
