/*
 * Checks ApplyColorAdjust, which changes three equal-length colour planes in place by brightness,
 * then contrast, then per-channel gamma, then per-channel balance, leaving pure white and pure
 * black pixels alone. Single-pixel cases pin each step to worked values, and StepByStep rebuilds
 * the same order from ContrastTable, GammaTable and BalanceTablesFor as the reference over noise
 * planes. Further tests cover neutral settings, the interleaved blue-green-red variant, refusal of
 * missing or unequal planes, and ApplyBlackGamma.
 */
#include "driver/colour/colour_adjust.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "driver/graphics/image/black_gamma.h"
#include "tests/driver/graphics/image/image_test_support.h"

namespace zk::image {
namespace {

using test::Bytes;

// Gamma 10 and zero everywhere else are the identity settings, as NeutralSettingsChangeNothing
// checks on noise.
settings::ColorSettings Neutral() {
  return {.colorEnabled = 1, .brightness = 0, .contrast = 0, .gamma = {10, 10, 10}, .hue = {0, 0, 0}};
}

// Planes holding the given pixels, one per index.
struct Pixels {
  Bytes r, g, b;
  // Splits the pixels into three index-aligned planes, so pixel i is r[i], g[i], b[i].
  explicit Pixels(const std::vector<Rgb>& colours) {
    for (const Rgb& c : colours) {
      r.push_back(c.red);
      g.push_back(c.green);
      b.push_back(c.blue);
    }
  }
  RgbPlanes Planes() { return {r, g, b}; }
  Rgb operator[](std::size_t i) const { return {r[i], g[i], b[i]}; }
};

// Adjusts one pixel and reads it back from these planes; a refused call also fails the test
// through EXPECT_TRUE.
Rgb Adjusted(const settings::ColorSettings& color, Rgb pixel) {
  Pixels p({pixel});
  EXPECT_TRUE(ApplyColorAdjust(color, p.Planes()));
  return p[0];
}

struct AdjustCase {
  const char* name;
  friend void PrintTo(const AdjustCase& c, std::ostream* os) { *os << c.name; }
  settings::ColorSettings color;
  Rgb in;
  Rgb out;
};

class ColourAdjustSteps : public ::testing::TestWithParam<AdjustCase> {};

TEST_P(ColourAdjustSteps, GiveTheDocumentedColours) {
  EXPECT_EQ(Adjusted(GetParam().color, GetParam().in), GetParam().out);
}

// Starts from Neutral and applies one change, so each case differs from the identity only in the
// fields it sets.
settings::ColorSettings With(auto&& change) {
  auto color = Neutral();
  change(color);
  return color;
}

// Worked values: brightness 50 adds 127, so 10 becomes 137 and 128 clamps to 255; contrast 100
// splits 127 and 128 into 0 and 255; gamma 20 doubles 64 and gamma 5 quarters it; red balance 100
// doubles red and halves the others. In balances_in_order red balance gives (200, 30, 15), then
// green balance halves red and blue and doubles green: (100, 60, 8). Near white (255, 255, 254) is
// not skipped, and brightness -100 takes it to black.
INSTANTIATE_TEST_SUITE_P(
    Steps, ColourAdjustSteps,
    ::testing::Values(
        AdjustCase{"brightness50_adds127", With([](auto& c) { c.brightness = 50; }), {10, 128, 200}, {137, 255, 255}},
        AdjustCase{"brightness_minus50_subtracts127", With([](auto& c) { c.brightness = -50; }), {10, 128, 200},
                   {0, 1, 73}},
        AdjustCase{"contrast100_two_levels", With([](auto& c) { c.contrast = 100; }), {10, 127, 128}, {0, 0, 255}},
        AdjustCase{"contrast_minus100_flat", With([](auto& c) { c.contrast = -100; }), {10, 127, 200}, {127, 127, 128}},
        AdjustCase{"gamma_per_channel", With([](auto& c) { c.gamma = {20, 10, 5}; }), {64, 64, 64}, {128, 64, 16}},
        AdjustCase{"red_balance100", With([](auto& c) { c.hue = {100, 0, 0}; }), {100, 60, 30}, {200, 30, 15}},
        AdjustCase{"green_balance100", With([](auto& c) { c.hue = {0, 100, 0}; }), {100, 60, 30}, {50, 120, 15}},
        AdjustCase{"blue_balance_minus100", With([](auto& c) { c.hue = {0, 0, -100}; }), {100, 60, 30}, {150, 90, 0}},
        // Brightness first, then contrast on its result: (127, 127, 128).
        AdjustCase{"brightness_before_contrast",
                   With([](auto& c) {
                     c.brightness = 50;
                     c.contrast = 100;
                   }),
                   {0, 0, 1}, {0, 0, 255}},
        // Red balance before green balance: red 100 -> 200 -> 100.
        AdjustCase{"balances_in_order", With([](auto& c) { c.hue = {100, 100, 0}; }), {100, 60, 30}, {100, 60, 8}},
        AdjustCase{"pure_white_untouched", With([](auto& c) { c.brightness = -100; c.contrast = -100; }),
                   {255, 255, 255}, {255, 255, 255}},
        AdjustCase{"pure_black_untouched", With([](auto& c) { c.brightness = 100; c.hue = {-100, 50, 20}; }),
                   {0, 0, 0}, {0, 0, 0}},
        AdjustCase{"near_white_adjusted", With([](auto& c) { c.brightness = -100; }), {255, 255, 254}, {0, 0, 0}}),
    test::ByName());

// The steps one by one, in their documented order, as the reference for the
// folded per-channel tables.
class StepByStep {
 public:
  // Builds every table once, so operator() only looks values up.
  explicit StepByStep(const settings::ColorSettings& c) : c_(c), contrast_(ContrastTable(c.contrast)) {
    for (int ch = 0; ch < 3; ++ch) {
      gamma_[ch] = GammaTable(c.gamma[ch]);
      balance_[ch] = BalanceTablesFor(c.hue[ch]);
    }
  }

  Rgb operator()(Rgb in) const {
    // White and black pass unchanged before any step, as pure_white_untouched and
    // pure_black_untouched expect.
    if (in == Rgb{255, 255, 255} || in == Rgb{0, 0, 0}) return in;
    std::array<int, 3> v{in.red, in.green, in.blue};
    // A zero setting skips its step, as gamma 10 and hue 0 do below.
    if (c_.brightness != 0) {
      for (int& x : v) x = std::clamp(x + BrightnessOffset(c_.brightness), 0, 255);
    }
    if (c_.contrast != 0) {
      for (int& x : v) x = contrast_[x];
    }
    for (int ch = 0; ch < 3; ++ch) {
      if (c_.gamma[ch] != 10) v[ch] = gamma_[ch][v[ch]];
    }
    // Balances run red, green, blue in turn, each on the previous output: the balanced channel
    // takes the plus table and the other two the minus table.
    for (int ch = 0; ch < 3; ++ch) {
      if (c_.hue[ch] == 0) continue;
      for (int other = 0; other < 3; ++other) {
        v[other] = (other == ch ? balance_[ch].plus : balance_[ch].minus)[v[other]];
      }
    }
    return {static_cast<std::uint8_t>(v[0]), static_cast<std::uint8_t>(v[1]), static_cast<std::uint8_t>(v[2])};
  }

 private:
  settings::ColorSettings c_;
  ToneTable contrast_;
  std::array<ToneTable, 3> gamma_;
  std::array<BalanceTables, 3> balance_;
};

TEST(ColourAdjust, EqualsTheStepsAppliedOneByOne) {
  // Positional order: colorEnabled, brightness, contrast, gamma, hue.
  const settings::ColorSettings settingsList[] = {
      {1, 20, 30, {15, 25, 8}, {10, -20, 30}},
      {1, -70, -40, {100, 10, 12}, {-100, 100, 0}},
      {1, 100, 99, {10, 10, 10}, {0, 0, 55}},
      {1, 0, 0, {10, 30, 10}, {0, 0, 0}},
  };
  Bytes r = test::NoisePlane(1), g = test::NoisePlane(2), b = test::NoisePlane(3);
  // Make sure the skipped colours are in the sample.
  r[0] = g[0] = b[0] = 255;
  r[1] = g[1] = b[1] = 0;
  for (const auto& color : settingsList) {
    const StepByStep reference(color);
    // Working copies, so the reference always reads the unadjusted pixels.
    Bytes ar = r, ag = g, ab = b;
    ASSERT_TRUE(ApplyColorAdjust(color, {ar, ag, ab}));
    for (std::size_t i = 0; i < r.size(); ++i) {
      ASSERT_EQ((Rgb{ar[i], ag[i], ab[i]}), reference({r[i], g[i], b[i]})) << "pixel " << i;
    }
  }
}

TEST(ColourAdjust, NeutralSettingsChangeNothing) {
  Bytes r = test::NoisePlane(4), g = test::NoisePlane(5), b = test::NoisePlane(6);
  const Bytes r0 = r, g0 = g, b0 = b;
  ASSERT_TRUE(ApplyColorAdjust(Neutral(), {r, g, b}));
  EXPECT_EQ(r, r0);
  EXPECT_EQ(g, g0);
  EXPECT_EQ(b, b0);
}

TEST(ColourAdjust, PreviewPixelsStoredBlueGreenRedMatchThePlanes) {
  const settings::ColorSettings color{1, 15, -25, {12, 30, 9}, {40, -10, 5}};
  Bytes r = test::NoisePlane(7), g = test::NoisePlane(8), b = test::NoisePlane(9);
  r.resize(4096), g.resize(4096), b.resize(4096);
  Bytes bgr;
  // Interleaves each pixel as blue, green, red, the preview layout.
  for (std::size_t i = 0; i < r.size(); ++i) bgr.insert(bgr.end(), {b[i], g[i], r[i]});
  bgr.push_back(77);  // a partial pixel stays
  ASSERT_TRUE(ApplyColorAdjust(color, {r, g, b}));
  // The interleaved variant must give every whole pixel the same result as the planar one.
  ApplyColorAdjustBgr(color, bgr);
  for (std::size_t i = 0; i < r.size(); ++i) {
    ASSERT_EQ((Rgb{bgr[3 * i + 2], bgr[3 * i + 1], bgr[3 * i]}), (Rgb{r[i], g[i], b[i]})) << i;
  }
  EXPECT_EQ(bgr.back(), 77);
}

TEST(ColourAdjust, MissingOrUnequalPlanesAreRefusedUntouched) {
  const auto color = With([](auto& c) { c.brightness = 40; });
  // b is one byte short; after each refusal r still holds its sixteen 9s.
  Bytes r(16, 9), g(16, 9), b(15, 9), empty;
  EXPECT_FALSE(ApplyColorAdjust(color, {r, g, b}));
  EXPECT_FALSE(ApplyColorAdjust(color, {r, g, empty}));
  EXPECT_FALSE(ApplyColorAdjust(color, {empty, empty, empty}));
  EXPECT_EQ(r, Bytes(16, 9));
  // ApplyBlackGamma refuses the same unequal planes.
  EXPECT_FALSE(ApplyBlackGamma({}, {r, g, b}));
}

TEST(BlackGamma, DitherAdjustIsAGammaPerChannelSkippingWhiteAndBlack) {
  settings::DitherSettings dither{};
  // ditherAdjust acts as the gamma values did in gamma_per_channel: 64 becomes 128, 64 and 16.
  dither.ditherAdjust = {20, 10, 5};
  // (255, 255, 0) is neither white nor black and is expected unchanged, so the channel gammas
  // leave 255 and 0 where they are.
  Pixels p({{64, 64, 64}, {255, 255, 255}, {0, 0, 0}, {255, 255, 0}});
  ASSERT_TRUE(ApplyBlackGamma(dither, p.Planes()));
  EXPECT_EQ(p[0], (Rgb{128, 64, 16}));
  EXPECT_EQ(p[1], (Rgb{255, 255, 255}));
  EXPECT_EQ(p[2], (Rgb{0, 0, 0}));
  EXPECT_EQ(p[3], (Rgb{255, 255, 0}));
}

}  // namespace
}  // namespace zk::image
