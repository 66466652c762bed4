// Copies from indexed and 32-bit sources, translated through palettes into
// the device's RGB or BGR byte order.
#include "platform/gdi/engine.h"
#include "platform/gdi/xlate_object.h"
#include "tests/platform/gdi/test_surface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>

namespace zk::gdi::test {
namespace {

// Colours as 0x00BBGGRR (red in the low byte), as indexed palettes hold them.
constexpr ULONG kRgbRed = 0x0000FF;
constexpr ULONG kRgbGreen = 0x00FF00;
constexpr ULONG kRgbBlue = 0xFF0000;
constexpr ULONG kRgbGrey = 0x808080;

// The struct owns a palette handle and deletes it when its scope ends, so every loop pass frees
// the palettes it created.
struct Palette {
  explicit Palette(HPALETTE h) : handle(h) {}
  ~Palette() { EngDeletePalette(handle); }
  HPALETTE handle;
};

struct SourceCase {
  const char* name;
  ULONG format;
  std::function<void(const TestSurface&)> write;  // four pixels in a row
  std::vector<ULONG> colors;                      // PAL_INDEXED, empty: PAL_BGR
};

// Reads back the four pixels as 0x00BBGGRR through the device order.
ULONG AsRgb(ULONG pixel, ULONG deviceMode) {
  // A PAL_RGB device already stores 0x00BBGGRR. A PAL_BGR device stores 0x00RRGGBB, so the low and
  // high bytes are swapped: blue read as 0x0000FF comes back as 0xFF0000.
  if (deviceMode == PAL_RGB) return pixel;
  return ((pixel & 0xFF) << 16) | (pixel & 0xFF00) | ((pixel >> 16) & 0xFF);
}

TEST(CopyTest, IndexedAndTrueColourSourcesThroughPalettes) {
  const std::vector<ULONG> palette4{kRgbRed, kRgbGreen, kRgbBlue, kRgbGrey};
  // The entries are scattered so that each nibble of 0xA3 and 0xF0 picks a different colour. 0xA
  // gives red, 0x3 green, 0xF blue and 0x0 grey, with the high nibble as the left pixel.
  std::vector<ULONG> palette16(16, 0);
  palette16[0xA] = kRgbRed;
  palette16[0x3] = kRgbGreen;
  palette16[0xF] = kRgbBlue;
  palette16[0x0] = kRgbGrey;
  const std::vector<SourceCase> cases{
      {"1bpp", BMF_1BPP,
       [](const TestSurface& s) { s.row(0)[0] = 0x50; },  // 0 1 0 1
       {kRgbGrey, kRgbBlue}},
      {"4bpp", BMF_4BPP,
       [](const TestSurface& s) {
         s.row(0)[0] = 0xA3;
         s.row(0)[1] = 0xF0;
       },
       palette16},
      {"8bpp", BMF_8BPP,
       [](const TestSurface& s) {
         const BYTE idx[4] = {0, 1, 2, 3};
         std::copy(idx, idx + 4, s.row(0));
       },
       palette4},
      {"32bpp", BMF_32BPP,
       [](const TestSurface& s) {
         // 0x00RRGGBB pixels (PAL_BGR), top byte ignored.
         const ULONG px[4] = {0xFFFF0000, 0x0000FF00, 0x000000FF, 0x00808080};
         for (int i = 0; i < 4; ++i) s.Put(i, 0, px[i]);
       },
       {}},
  };
  // Each expected row belongs to the case at the same position in `cases`.
  const std::vector<std::vector<ULONG>> expected{
      {kRgbGrey, kRgbBlue, kRgbGrey, kRgbBlue},
      {kRgbRed, kRgbGreen, kRgbBlue, kRgbGrey},
      {kRgbRed, kRgbGreen, kRgbBlue, kRgbGrey},
      {kRgbRed, kRgbGreen, kRgbBlue, kRgbGrey},
  };
  // Every case runs against both byte orders. AsRgb brings the result back to 0x00BBGGRR, so one
  // table of expectations serves both.
  for (const ULONG deviceMode : {PAL_RGB, PAL_BGR}) {
    Palette device(EngCreatePalette(deviceMode, 0, nullptr, 0, 0, 0));
    for (std::size_t c = 0; c < cases.size(); ++c) {
      SCOPED_TRACE(cases[c].name);
      TestSurface src(4, 1, cases[c].format);
      cases[c].write(src);
      auto colors = cases[c].colors;
      // A case with no colours is the 32-bit one and gets a PAL_BGR source. Every other case gets
      // an indexed palette built from its colours.
      Palette source(colors.empty()
                         ? EngCreatePalette(PAL_BGR, 0, nullptr, 0, 0, 0)
                         : EngCreatePalette(PAL_INDEXED, ULONG(colors.size()), colors.data(), 0,
                                            0, 0));
      auto xlate = XlateObject::FromPalettes(source.handle, device.handle);
      ASSERT_TRUE(xlate.has_value());
      TestSurface dst(4, 1);
      RECTL r{0, 0, 4, 1};
      POINTL at{0, 0};
      ASSERT_TRUE(EngCopyBits(dst.so(), src.so(), nullptr, xlate->get(), &r, &at));
      for (LONG x = 0; x < 4; ++x) {
        EXPECT_EQ(AsRgb(dst.At(x, 0), deviceMode), expected[c][x]) << "pixel " << x;
      }
    }
  }
}

// 24-bit onto 24-bit moves each pixel's bytes, fast where it can: every
// width (the fast copy works in steps of five and twenty pixels), every
// offset, bytes around the copied stretch untouched.
struct Copy24Case {
  const char* name;
  std::array<FLONG, 3> source;       // red, green, blue masks of the picture
  std::array<FLONG, 3> destination;  // and of the device
  std::array<int, 3> from;           // destination byte i takes source byte from[i]
};

TEST(CopyTest, TwentyFourBitPixelsKeepTheirColoursAtEveryWidth) {
  const Copy24Case cases[] = {
      {"BgrToRgb", {0xFF0000, 0x00FF00, 0x0000FF}, {0x0000FF, 0x00FF00, 0xFF0000}, {2, 1, 0}},
      {"BgrToBgr", {0xFF0000, 0x00FF00, 0x0000FF}, {0xFF0000, 0x00FF00, 0x0000FF}, {0, 1, 2}},
      {"RotatedToRgb", {0x00FF00, 0xFF0000, 0x0000FF}, {0x0000FF, 0x00FF00, 0xFF0000}, {1, 2, 0}},
  };
  for (const Copy24Case& c : cases) {
    SCOPED_TRACE(c.name);
    Palette source(EngCreatePalette(PAL_BITFIELDS, 0, nullptr, c.source[0], c.source[1], c.source[2]));
    Palette device(EngCreatePalette(PAL_BITFIELDS, 0, nullptr, c.destination[0], c.destination[1],
                                    c.destination[2]));
    auto xlate = XlateObject::FromPalettes(source.handle, device.handle);
    ASSERT_TRUE(xlate.has_value());
    // The widths sit on, just past and well past multiples of 5 and 20, plus one long row, so
    // every tail length after the fast steps is exercised.
    for (const LONG width : {1, 2, 5, 6, 7, 20, 21, 22, 26, 41, 64, 603}) {
      TestSurface src(width + 2, 2);
      for (LONG y = 0; y < 2; ++y) {
        // The byte values follow 7 * i plus 31 per row, so neighbouring bytes and the two rows all
        // differ. A byte taken from the wrong place or row fails the check.
        for (LONG i = 0; i < 3 * (width + 2); ++i) src.row(y)[i] = static_cast<BYTE>(7 * i + 31 * y + 1);
      }
      TestSurface dst(width + 5, 3);
      // Every destination byte starts as 0xEE, so any byte the copy touches outside the rectangle
      // shows up.
      for (LONG y = 0; y < 3; ++y) std::fill_n(dst.row(y), 3 * (width + 5), BYTE{0xEE});
      // The rectangle covers x from 3 to 3 + width on rows 1 and 2. The source starts at (1,0), so
      // destination (x, y) reads source (x - 2, y - 1): for example, x = 3 reads source column 1.
      RECTL r{3, 1, 3 + width, 3};
      POINTL at{1, 0};
      ASSERT_TRUE(EngCopyBits(dst.so(), src.so(), nullptr, xlate->get(), &r, &at)) << width;
      for (LONG y = 0; y < 3; ++y) {
        for (LONG x = 0; x < width + 5; ++x) {
          const BYTE* got = dst.row(y) + 3 * x;
          const bool inside = y >= 1 && x >= 3 && x < 3 + width;
          for (int b = 0; b < 3; ++b) {
            const BYTE want = inside ? src.row(y - 1)[3 * (x - 2) + c.from[b]] : BYTE{0xEE};
            // ASSERT_EQ stops at the first wrong byte, so a broken width does not flood the output
            // across up to 603 pixels.
            ASSERT_EQ(got[b], want) << "width " << width << " pixel " << x << "," << y << " byte " << b;
          }
        }
      }
    }
  }
}

TEST(CopyTest, BottomUpSourceKeepsItsPictureUpright) {
  TestSurface src(1, 3, BMF_8BPP, 0);  // bottom-up
  // Row y holds index y. A top destination pixel of table[0] and a bottom one of table[2] show the
  // rows are not flipped.
  for (LONG y = 0; y < 3; ++y) src.row(y)[0] = BYTE(y);
  XlateObject table = XlateObject::FromTable({0x111111, 0x222222, 0x333333});
  TestSurface dst(1, 3);
  RECTL r{0, 0, 1, 3};
  POINTL at{0, 0};
  ASSERT_TRUE(EngCopyBits(dst.so(), src.so(), nullptr, table.get(), &r, &at));
  EXPECT_EQ(dst.At(0, 0), 0x111111u);
  EXPECT_EQ(dst.At(0, 2), 0x333333u);
  // Index 7 lies past the three table entries and translates to 0.
  EXPECT_EQ(XLATEOBJ_iXlate(table.get(), 7), 0u);  // past the table
  EXPECT_EQ(XLATEOBJ_piVector(table.get())[1], 0x222222u);
}

TEST(CopyTest, XlateReportsItsPalettes) {
  ULONG colors[2] = {kRgbRed, kRgbBlue};
  Palette source(EngCreatePalette(PAL_INDEXED, 2, colors, 0, 0, 0));
  Palette device(EngCreatePalette(PAL_BGR, 0, nullptr, 0, 0, 0));
  auto xlate = XlateObject::FromPalettes(source.handle, device.handle);
  ASSERT_TRUE(xlate);
  EXPECT_EQ(xlate->get()->flXlate & XO_TABLE, XO_TABLE);
  // Index 1 is kRgbBlue, 0xFF0000 in 0x00BBGGRR. Into the PAL_BGR device it becomes 0x0000FF.
  EXPECT_EQ(XLATEOBJ_iXlate(xlate->get(), 1), 0x0000FFu);  // blue, as 0x00RRGGBB
  std::array<ULONG, 4> out{};
  // Four entries are asked for, but only the source palette's two are copied and counted, in the
  // order they were given.
  EXPECT_EQ(XLATEOBJ_cGetPalette(xlate->get(), XO_SRCPALETTE, 4, out.data()), 2u);
  EXPECT_EQ(out[1], kRgbBlue);
  // Without a device palette no translation is built.
  EXPECT_FALSE(XlateObject::FromPalettes(source.handle, nullptr).has_value());
}

}  // namespace
}  // namespace zk::gdi::test
