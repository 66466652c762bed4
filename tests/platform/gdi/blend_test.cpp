// Alpha blending, gradient fills and transparent blits.
#include "platform/gdi/clip_object.h"
#include "platform/gdi/engine.h"
#include "platform/win32/errors.h"
#include "platform/win32/last_error.h"
#include "tests/platform/gdi/test_surface.h"

#include <gtest/gtest.h>

namespace zk::gdi::test {
namespace {

TEST(AlphaBlendTest, ConstantAndPerPixelAlpha) {
  TestSurface dst(2, 1);
  dst.FillAll(kWhite);
  TestSurface src(2, 1, BMF_32BPP);
  src.Put(0, 0, 0xFF000000);  // opaque black
  src.Put(1, 0, 0x80000000);  // premultiplied black at half alpha
  RECTL d{0, 0, 2, 1};
  RECTL s{0, 0, 2, 1};
  // The four fields are BlendOp, BlendFlags, SourceConstantAlpha and AlphaFormat. Without
  // AC_SRC_ALPHA the source's own alpha byte is ignored, so even the opaque black pixel 0 is
  // blended at 128 over white.
  BLENDOBJ constant{{AC_SRC_OVER, 0, 128, 0}};
  ASSERT_TRUE(EngAlphaBlend(dst.so(), src.so(), nullptr, nullptr, &d, &s, &constant));
  EXPECT_EQ(dst.At(0, 0), 0x7F7F7Fu);  // 255 * (1 - 128/255)
  dst.FillAll(kWhite);
  // With AC_SRC_ALPHA and constant 255, each source pixel's alpha counts. Pixel 0 (alpha 0xFF)
  // replaces white with black. For pixel 1, 0 + 255 * (1 - 0x80/255) = 127, which gives 0x7F in
  // every channel.
  BLENDOBJ perPixel{{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA}};
  ASSERT_TRUE(EngAlphaBlend(dst.so(), src.so(), nullptr, nullptr, &d, &s, &perPixel));
  EXPECT_EQ(dst.At(0, 0), 0x000000u);
  EXPECT_EQ(dst.At(1, 0), 0x7F7F7Fu);
  // BlendOp 1 is not AC_SRC_OVER, so the call has to fail.
  BLENDOBJ bad{{1, 0, 255, 0}};
  // The last error is cleared first so the check below proves that this failing call set
  // ERROR_INVALID_PARAMETER.
  SetLastError(0);
  EXPECT_FALSE(EngAlphaBlend(dst.so(), src.so(), nullptr, nullptr, &d, &s, &bad));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(GradientFillTest, HorizontalRectangleRunsFromTheFirstColour) {
  TestSurface dst(4, 2);
  dst.FillAll(kWhite);
  // Each vertex is x, y, then 16-bit red, green, blue and alpha. Red rises to 0xFF00 and blue to
  // 0x8000 across the 4-pixel width, and green stays 0.
  TRIVERTEX v[2] = {{0, 0, 0x0000, 0x0000, 0x0000, 0}, {4, 2, 0xFF00, 0x0000, 0x8000, 0}};
  // The rectangle runs from vertex 0 (upper left) to vertex 1 (lower right).
  GRADIENT_RECT mesh{0, 1};
  ASSERT_TRUE(EngGradientFill(dst.so(), nullptr, nullptr, v, 2, &mesh, 1, nullptr, nullptr,
                              GRADIENT_FILL_RECT_H));
  // Without translation the colour is 0x00BBGGRR.
  EXPECT_EQ(dst.At(0, 0), 0x000000u);
  // In horizontal mode only x matters. At x = 1, red is 0xFF00 * 1/4 = 0x3FC0 and keeps its high
  // byte 0x3F, and blue is 0x8000 / 4 = 0x2000, giving 0x20. Packed as 0x00BBGGRR that is
  // 0x20003F, on either row.
  EXPECT_EQ(dst.At(1, 1), 0x20003Fu);
  EXPECT_EQ(dst.At(2, 0), 0x40007Fu);
  EXPECT_EQ(dst.At(3, 1), 0x6000BFu);
}

TEST(GradientFillTest, TriangleCoversPixelCentresInside) {
  TestSurface dst(6, 6);
  dst.FillAll(kWhite);
  // All three vertices are black, so a covered pixel turns black and an uncovered one stays white.
  // The triangle's hypotenuse is x + y = 6.
  TRIVERTEX v[3] = {{0, 0, 0, 0, 0, 0}, {6, 0, 0, 0, 0, 0}, {0, 6, 0, 0, 0, 0}};
  GRADIENT_TRIANGLE mesh{0, 1, 2};
  ASSERT_TRUE(EngGradientFill(dst.so(), nullptr, nullptr, v, 3, &mesh, 1, nullptr, nullptr,
                              GRADIENT_FILL_TRIANGLE));
  // Centres with x + y + 1 <= 6 lie inside.
  for (LONG y = 0; y < 6; ++y) {
    for (LONG x = 0; x < 6; ++x) {
      // A centre lying exactly on the hypotenuse counts as inside. For example, pixel (2,3) has
      // its centre at 2.5 + 3.5 = 6 and must be black.
      EXPECT_EQ(dst.At(x, y), x + y + 1 <= 6 ? kBlack : kWhite) << x << "," << y;
    }
  }
  // Index 3 is past the three vertices passed, so the fill is rejected.
  GRADIENT_TRIANGLE bad{0, 1, 3};
  EXPECT_FALSE(EngGradientFill(dst.so(), nullptr, nullptr, v, 3, &bad, 1, nullptr, nullptr,
                               GRADIENT_FILL_TRIANGLE));
}

// Three source pixels are stretched over six destination pixels, so each source pixel covers two.
TEST(TransparentBltTest, SkipsTheTransparentColour) {
  TestSurface src(3, 1, BMF_8BPP);
  src.row(0)[0] = 1;
  src.row(0)[1] = 0;
  src.row(0)[2] = 2;
  TestSurface dst(6, 1);
  dst.FillAll(kWhite);
  RECTL d{0, 0, 6, 1};
  RECTL s{0, 0, 3, 1};
  ULONG table[3] = {0x111111, 0x222222, 0x333333};
  // The table translates source index i to table[i]. Index 0 would give 0x111111, but that index
  // is the transparent one.
  XLATEOBJ xlate{0, XO_TABLE, 0, 0, 3, table};
  ASSERT_TRUE(EngTransparentBlt(dst.so(), src.so(), nullptr, &xlate, &d, &s, 0, FALSE));
  // The middle source pixel holds index 0, which equals the transparent colour passed as 0. It is
  // matched before translation, so both of its destination pixels keep white.
  const ULONG expected[6] = {0x222222, 0x222222, kWhite, kWhite, 0x333333, 0x333333};
  for (LONG x = 0; x < 6; ++x) EXPECT_EQ(dst.At(x, 0), expected[x]) << x;
}

}  // namespace
}  // namespace zk::gdi::test
