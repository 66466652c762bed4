/*
 * Checks the GDI engine's EngBitBlt, EngPaint and EngCopyBits and its clip enumeration on small
 * TestSurface bitmaps. Most tests fill a surface with a background, draw, and then compare the set
 * of marked pixels with an expected set built from rectangles by Box. ROP tests instead compare
 * each pixel with the ROP's truth table over known pattern, source and destination values.
 */
#include "platform/gdi/clip_object.h"
#include "platform/gdi/engine.h"
#include "platform/gdi/rop.h"
#include "platform/win32/errors.h"
#include "platform/win32/last_error.h"
#include "tests/platform/gdi/test_surface.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace zk::gdi::test {
namespace {

constexpr ULONG kRed = 0x0000FF;  // bytes R, G, B on a PAL_RGB surface

using PixelSet = std::set<std::pair<LONG, LONG>>;

// The coordinates Marked reports against the background go into an ordered set, so comparisons
// ignore order and duplicates.
PixelSet Pixels(const TestSurface& s, ULONG background) {
  const auto v = s.Marked(background);
  return {v.begin(), v.end()};
}

// Right and bottom are exclusive: {2, 3, 5, 6} gives x 2..4 by y 3..5, 9 points.
PixelSet Box(const RECTL& r) {
  PixelSet out;
  for (LONG y = r.top; y < r.bottom; ++y) {
    for (LONG x = r.left; x < r.right; ++x) out.emplace(x, y);
  }
  return out;
}

// A pattern-only blit: no source, mask or source point. It passes the same ROP3 as foreground and
// background, so no mask could matter.
BOOL PatBlt(const TestSurface& s, RECTL r, ULONG color, CLIPOBJ* clip = nullptr,
            BYTE rop = ROP3_PATCOPY) {
  BRUSHOBJ brush = Solid(color);
  return EngBitBlt(s.so(), nullptr, nullptr, clip, nullptr, &r, nullptr, nullptr, &brush, nullptr,
                   MakeRop4(rop, rop));
}

TEST(FillTest, RectangleCoversLeftTopInclusiveRightBottomExclusive) {
  TestSurface s(8, 8);
  s.FillAll(kWhite);
  ASSERT_TRUE(PatBlt(s, {2, 3, 5, 6}, kRed));
  EXPECT_EQ(Pixels(s, kWhite), Box({2, 3, 5, 6}));
  EXPECT_EQ(s.At(2, 3), kRed);
}

struct ClipCase {
  const char* name;
  std::function<ClipObject()> make;
  PixelSet expected;  // of a fill of (1, 1, 7, 7)
};

TEST(FillTest, ClipObjectsLimitTheFill) {
  const RECTL a{0, 0, 4, 4};
  const RECTL b{3, 3, 6, 5};
  PixelSet both = Box({1, 1, 4, 4});
  for (auto p : Box({3, 3, 6, 5})) both.insert(p);
  // The rect clip {5, 0, 20, 3} meets the fill {1, 1, 7, 7} in {5, 1, 7, 3}. In the complex case a
  // is cut to {1, 1, 4, 4} while b lies inside the fill. An empty region lets no pixel through.
  const std::vector<ClipCase> cases{
      {"trivial", [] { return ClipObject::Trivial(); }, Box({1, 1, 7, 7})},
      {"rect", [] { return ClipObject::Rect({5, 0, 20, 3}); }, Box({5, 1, 7, 3})},
      {"complex", [&] { return ClipObject::Region(std::vector<RECTL>{a, b}); }, both},
      {"empty", [] { return ClipObject::Region({}); }, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestSurface s(8, 8);
    s.FillAll(kWhite);
    ClipObject clip = c.make();
    ASSERT_TRUE(PatBlt(s, {1, 1, 7, 7}, kRed, clip.get()));
    EXPECT_EQ(Pixels(s, kWhite), c.expected);
  }
}

TEST(FillTest, OverlappingClipRectanglesTouchEachPixelOnce) {
  TestSurface s(8, 8);
  s.FillAll(kBlack);
  const std::vector<RECTL> rects{{0, 0, 5, 5}, {2, 2, 7, 7}, {1, 1, 3, 6}};
  ClipObject clip = ClipObject::Region(rects);
  EXPECT_EQ(clip.get()->iDComplexity, DC_COMPLEX);
  // DSTINVERT ignores the brush. A pixel covered by two overlapping rectangles and touched twice
  // would flip back to black and drop out of the set, so every pixel of the union being 0xFFFFFF
  // proves each one was touched once.
  ASSERT_TRUE(PatBlt(s, {0, 0, 8, 8}, 0, clip.get(), ROP3_DSTINVERT));
  PixelSet expected;
  for (const RECTL& r : rects) {
    for (auto p : Box(r)) expected.insert(p);
  }
  EXPECT_EQ(Pixels(s, kBlack), expected);
  for (auto [x, y] : expected) EXPECT_EQ(s.At(x, y), 0xFFFFFFu);
}

TEST(FillTest, RectangleBeyondTheSurfaceIsClippedToIt) {
  TestSurface s(4, 3);
  // Without FillAll, the check that no pixel differs from red means the whole 4 x 3 surface was
  // filled and the call did not fail on the huge rectangle.
  ASSERT_TRUE(PatBlt(s, {-100, -100, 100, 100}, kRed));
  EXPECT_EQ(Pixels(s, kRed), PixelSet{});
}

TEST(FillTest, PatternRopWithoutSolidBrushFails) {
  TestSurface s(2, 2);
  RECTL r{0, 0, 2, 2};
  BRUSHOBJ pattern{BRUSHOBJ_NOT_SOLID, nullptr, 0};
  for (BRUSHOBJ* brush : {static_cast<BRUSHOBJ*>(nullptr), &pattern}) {
    // The last error is cleared first, so ERROR_INVALID_PARAMETER must come from this call, for
    // both the null brush and the non-solid one.
    SetLastError(0);
    EXPECT_FALSE(EngBitBlt(s.so(), nullptr, nullptr, nullptr, nullptr, &r, nullptr, nullptr, brush,
                           nullptr, MakeRop4(ROP3_PATCOPY, ROP3_PATCOPY)));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  }
  // A null target fails even for BLACKNESS, which needs no brush.
  EXPECT_FALSE(EngBitBlt(nullptr, nullptr, nullptr, nullptr, nullptr, &r, nullptr, nullptr, nullptr,
                         nullptr, MakeRop4(ROP3_BLACKNESS, ROP3_BLACKNESS)));
}

TEST(FillTest, PaintAppliesTheMixInsideTheClip) {
  TestSurface s(4, 4);
  s.FillAll(0x102030);
  ClipObject clip = ClipObject::Rect({1, 1, 3, 2});
  BRUSHOBJ brush = Solid(0);
  // R2_NOT inverts the destination: 0x102030 ^ 0xFFFFFF = 0xEFDFCF. The clip {1, 1, 3, 2} covers
  // only (1, 1) and (2, 1).
  ASSERT_TRUE(EngPaint(s.so(), clip.get(), &brush, nullptr, MakeMix(R2_NOT, R2_NOT)));
  EXPECT_EQ(s.At(1, 1), 0xEFDFCFu);
  EXPECT_EQ(s.At(2, 1), 0xEFDFCFu);
  EXPECT_EQ(s.At(3, 1), 0x102030u);
  EXPECT_EQ(s.At(1, 2), 0x102030u);
}

// Every ROP3 over the operand values P = F0, S = CC, D = AA (per byte) gives
// its own code: bit i of the result is bit i of the ROP.
TEST(RopTest, EveryRop3EvaluatesItsTruthTable) {
  TestSurface dst(1, 1);
  TestSurface src(1, 1);
  src.Put(0, 0, 0xCCCCCC);
  BRUSHOBJ brush = Solid(0xF0F0F0);
  for (int rop = 0; rop < 256; ++rop) {
    dst.Put(0, 0, 0xAAAAAA);
    RECTL r{0, 0, 1, 1};
    POINTL at{0, 0};
    ASSERT_TRUE(EngBitBlt(dst.so(), src.so(), nullptr, nullptr, nullptr, &r, &at, nullptr, &brush,
                          nullptr, MakeRop4(BYTE(rop), BYTE(rop))));
    // For example, rop 0xC0 is P & S: 0xF0 & 0xCC = 0xC0 in each byte, which gives 0xC0C0C0 = 0xC0
    // * 0x010101.
    EXPECT_EQ(dst.At(0, 0), static_cast<ULONG>(rop * 0x010101)) << "rop " << rop;
  }
}

struct NamedRop {
  const char* name;
  DWORD rop;
  std::function<ULONG(ULONG p, ULONG s, ULONG d)> expected;
};

TEST(RopTest, NamedRopsOverA2x2Pattern) {
  constexpr ULONG p = 0x00FF0F;
  const ULONG source[4] = {0x000000, 0xFFFFFF, 0x123456, 0xF0F0F0};
  const ULONG dest[4] = {0xFFFFFF, 0x000000, 0x0F0F0F, 0x654321};
  const std::vector<NamedRop> rops{
      {"PATCOPY", PATCOPY, [](ULONG pp, ULONG, ULONG) { return pp; }},
      {"SRCCOPY", SRCCOPY, [](ULONG, ULONG s, ULONG) { return s; }},
      {"BLACKNESS", BLACKNESS, [](ULONG, ULONG, ULONG) { return 0u; }},
      {"WHITENESS", WHITENESS, [](ULONG, ULONG, ULONG) { return 0xFFFFFFu; }},
      {"SRCAND", SRCAND, [](ULONG, ULONG s, ULONG d) { return s & d; }},
      {"SRCPAINT", SRCPAINT, [](ULONG, ULONG s, ULONG d) { return s | d; }},
      {"SRCINVERT", SRCINVERT, [](ULONG, ULONG s, ULONG d) { return s ^ d; }},
      {"SRCERASE", SRCERASE, [](ULONG, ULONG s, ULONG d) { return s & ~d; }},
      {"NOTSRCCOPY", NOTSRCCOPY, [](ULONG, ULONG s, ULONG) { return ~s; }},
      {"NOTSRCERASE", NOTSRCERASE, [](ULONG, ULONG s, ULONG d) { return ~(s | d); }},
      {"MERGECOPY", MERGECOPY, [](ULONG pp, ULONG s, ULONG) { return pp & s; }},
      {"MERGEPAINT", MERGEPAINT, [](ULONG, ULONG s, ULONG d) { return ~s | d; }},
      {"PATPAINT", PATPAINT, [](ULONG pp, ULONG s, ULONG d) { return pp | ~s | d; }},
      {"PATINVERT", PATINVERT, [](ULONG pp, ULONG, ULONG d) { return pp ^ d; }},
      {"DSTINVERT", DSTINVERT, [](ULONG, ULONG, ULONG d) { return ~d; }},
  };
  for (const auto& r : rops) {
    SCOPED_TRACE(r.name);
    TestSurface dst(2, 2);
    TestSurface src(2, 2);
    for (int i = 0; i < 4; ++i) {
      src.Put(i % 2, i / 2, source[i]);
      dst.Put(i % 2, i / 2, dest[i]);
    }
    RECTL rect{0, 0, 2, 2};
    POINTL at{0, 0};
    BRUSHOBJ brush = Solid(p);
    ASSERT_TRUE(EngBitBlt(dst.so(), src.so(), nullptr, nullptr, nullptr, &rect, &at, nullptr,
                          &brush, nullptr, Rop4FromRop3(r.rop)));
    for (int i = 0; i < 4; ++i) {
      // Masked to 24 bits because the ~ in the expected functions also sets the top byte.
      EXPECT_EQ(dst.At(i % 2, i / 2), r.expected(p, source[i], dest[i]) & 0xFFFFFFu) << i;
    }
  }
}

TEST(RopTest, MaskChoosesForegroundOrBackground) {
  TestSurface dst(4, 1);
  dst.FillAll(kWhite);
  TestSurface src(4, 1);
  src.FillAll(kRed);
  TestSurface mask(4, 1, BMF_1BPP);
  // The most significant bit is pixel 0. Pixels whose bit is 1 take the foreground ROP (SRCCOPY,
  // so red); pixels whose bit is 0 take the background NOP and stay white.
  mask.row(0)[0] = 0xA0;  // 1 0 1 0
  RECTL r{0, 0, 4, 1};
  POINTL at{0, 0};
  ASSERT_TRUE(EngBitBlt(dst.so(), src.so(), mask.so(), nullptr, nullptr, &r, &at, &at, nullptr,
                        nullptr, MakeRop4(ROP3_SRCCOPY, ROP3_NOP)));
  EXPECT_EQ(dst.At(0, 0), kRed);
  EXPECT_EQ(dst.At(1, 0), kWhite);
  EXPECT_EQ(dst.At(2, 0), kRed);
  EXPECT_EQ(dst.At(3, 0), kWhite);
}

TEST(CopyTest, SourceRunningOffItsSurfaceIsClipped) {
  TestSurface dst(6, 6);
  dst.FillAll(kWhite);
  TestSurface src(4, 4);
  src.FillAll(kRed);
  RECTL r{0, 0, 6, 6};
  POINTL at{2, 1};  // only 2 x 3 source pixels exist from here
  ASSERT_TRUE(EngCopyBits(dst.so(), src.so(), nullptr, nullptr, &r, &at));
  // From (2, 1) the 4 x 4 source has columns 2..3 and rows 1..3, so only the destination's {0, 0,
  // 2, 3} is written.
  EXPECT_EQ(Pixels(dst, kWhite), Box({0, 0, 2, 3}));
}

TEST(CopyTest, OverlappingCopyWithinOneSurface) {
  TestSurface s(3, 4);
  for (LONG y = 0; y < 4; ++y) {
    for (LONG x = 0; x < 3; ++x) s.Put(x, y, ULONG(y * 16 + x));
  }
  RECTL down{0, 1, 3, 4};
  POINTL from{0, 0};
  // Copying down by one row within one surface: a plain top-to-bottom copy would read rows already
  // overwritten and repeat row 0, so each row y must end up holding the old row y - 1.
  ASSERT_TRUE(EngCopyBits(s.so(), s.so(), nullptr, nullptr, &down, &from));
  for (LONG y = 1; y < 4; ++y) {
    for (LONG x = 0; x < 3; ++x) EXPECT_EQ(s.At(x, y), ULONG((y - 1) * 16 + x));
  }
}

TEST(ClipEnumTest, EnumeratesInTheAskedOrderAndBatches) {
  const std::vector<RECTL> rects{{0, 0, 2, 1}, {4, 0, 6, 1}, {1, 2, 3, 3}};
  ClipObject clip = ClipObject::Region(rects);
  EXPECT_EQ(CLIPOBJ_cEnumStart(clip.get(), TRUE, CT_RECTANGLES, CD_LEFTUP, 10), 3u);
  // A limit of 2 is below the 3 rectangles, so ENUM_LIMIT_EXCEEDED is returned. This call also
  // restarts the enumeration that the loop below reads.
  EXPECT_EQ(CLIPOBJ_cEnumStart(clip.get(), TRUE, CT_RECTANGLES, CD_LEFTUP, 2),
            CLIPOBJ_ENUM_LIMIT_EXCEEDED);
  // The buffer holds a count and two rectangles; its size in bytes caps each batch at 2, so 3
  // rectangles arrive in two batches.
  struct {
    ULONG c;
    RECTL arcl[2];
  } buffer{};
  std::vector<RECTL> seen;
  BOOL more = TRUE;
  while (more) {
    // The batch that comes with a FALSE return still holds rectangles, so it is collected before
    // the loop ends.
    more = CLIPOBJ_bEnum(clip.get(), sizeof buffer, reinterpret_cast<ULONG*>(&buffer));
    ASSERT_LE(buffer.c, 2u);
    seen.insert(seen.end(), buffer.arcl, buffer.arcl + buffer.c);
  }
  // CD_LEFTUP runs bottom to top and right to left: {1, 2, 3, 3} first, then row 0's {4, 0, 6, 1}
  // and {0, 0, 2, 1}.
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].top, 2);   // bottom row first
  EXPECT_EQ(seen[1].left, 4);  // right to left
  EXPECT_EQ(seen[2].left, 0);
}

}  // namespace
}  // namespace zk::gdi::test
