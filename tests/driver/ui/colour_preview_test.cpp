// The colour dialog's preview goes through the graphics driver's own colour
// adjustment: the same pixels come out alike at every setting.
#include "driver/colour/colour_adjust.h"
#include "driver/ui/colour_preview.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using zk::settings::ColorSettings;
using zk::ui::AdjustPreviewPixels;
using zk::ui::kPreviewBytes;

// Checks that the colour dialog's preview adjustment gives, byte for byte, what the driver's own
// ApplyColorAdjust gives for the same pixels, and covers the preview call's edge cases.
// PreviewLike builds one input of kPreviewBytes bytes in blue, green, red order. The first test
// splits that input into planes for ApplyColorAdjust and compares the two results. The second
// checks default settings, empty and partial input, and the gamma and dither texts.
std::vector<std::uint8_t> PreviewLike() {
  std::vector<std::uint8_t> bgr(kPreviewBytes);
  std::uint32_t x = 12345;
  for (std::size_t i = 0; i < bgr.size(); ++i) {
    // A fixed-seed linear congruential step, so every run gets the same bytes; each byte is the
    // top byte of the 32-bit state.
    x = x * 1103515245u + 12345u;
    bgr[i] = static_cast<std::uint8_t>(x >> 24);
  }
  // Pure white and black pixels at the front let the test check that no setting moves them.
  for (std::size_t i = 0; i < 30; ++i) bgr[i] = 255;       // ten white pixels
  for (std::size_t i = 30; i < 60; ++i) bgr[i] = 0;        // ten black ones
  return bgr;
}

TEST(ColourPreviewTest, PreviewEqualsThePrintedTransformOfTheSamePixels) {
  const ColorSettings settings[] = {
      {1, 0, 0, {10, 10, 10}, {0, 0, 0}},        {1, 40, 0, {10, 10, 10}, {0, 0, 0}},
      {1, 0, -60, {10, 10, 10}, {0, 0, 0}},      {1, 0, 0, {25, 10, 100}, {0, 0, 0}},
      {1, 0, 0, {10, 10, 10}, {80, 0, -30}},     {1, -100, 100, {100, 55, 10}, {-100, 100, 0}},
      {1, 12, -35, {14, 9, 22}, {25, -40, 10}},
  };
  const std::vector<std::uint8_t> source = PreviewLike();
  for (const ColorSettings& color : settings) {
    // Each setting works on a fresh copy, so one adjustment never feeds the next.
    std::vector<std::uint8_t> preview = source;
    ASSERT_EQ(AdjustPreviewPixels(color, preview.data(), preview.size()), 1);
    const std::size_t pixels = source.size() / 3;
    std::vector<std::uint8_t> r(pixels), g(pixels), b(pixels);
    // Each pixel's bytes come in blue, green, red order, so byte 3p is blue and byte 3p+2 is red.
    for (std::size_t p = 0; p < pixels; ++p) {
      b[p] = source[3 * p];
      g[p] = source[3 * p + 1];
      r[p] = source[3 * p + 2];
    }
    ASSERT_TRUE(zk::image::ApplyColorAdjust(color, {r, g, b}));
    std::size_t differing = 0;
    for (std::size_t p = 0; p < pixels; ++p) {
      differing += preview[3 * p] != b[p] || preview[3 * p + 1] != g[p] || preview[3 * p + 2] != r[p];
    }
    EXPECT_EQ(differing, 0u) << color.brightness << " " << color.contrast;
    EXPECT_EQ(std::vector<std::uint8_t>(preview.begin(), preview.begin() + 60),
              std::vector<std::uint8_t>(source.begin(), source.begin() + 60));  // white and black stay
  }
}

TEST(ColourPreviewTest, DefaultsLeaveThePictureAndNoBytesDoNothing) {
  std::vector<std::uint8_t> preview = PreviewLike();
  const std::vector<std::uint8_t> source = preview;
  // With a first field of 0 the call still answers 1 but leaves every byte as it was.
  EXPECT_EQ(AdjustPreviewPixels({0, 0, 0, {10, 10, 10}, {0, 0, 0}}, preview.data(), preview.size()), 1);
  EXPECT_EQ(preview, source);
  // A byte count of zero answers 0 and writes nothing.
  EXPECT_EQ(AdjustPreviewPixels({1, 50, 0, {10, 10, 10}, {0, 0, 0}}, preview.data(), 0), 0);
  EXPECT_EQ(preview, source);
  // A trailing partial pixel is left alone.
  std::uint8_t five[5] = {10, 20, 30, 40, 50};
  // Five bytes hold one whole pixel and two spare bytes: the pixel changes, and the two spare
  // bytes do not.
  AdjustPreviewPixels({1, 50, 0, {10, 10, 10}, {0, 0, 0}}, five, 5);
  EXPECT_NE(five[0], 10);
  EXPECT_EQ(five[3], 40);
  EXPECT_EQ(five[4], 50);
  EXPECT_EQ(zk::ui::GammaText(10), u"1.0");
  EXPECT_EQ(zk::ui::GammaText(37), u"3.7");
  // Gamma shows its value in tenths; dither shows 20 as 0 and 10 as -10.
  EXPECT_EQ(zk::ui::DitherText(20), u"0");
  EXPECT_EQ(zk::ui::DitherText(10), u"-10");
}

}  // namespace
