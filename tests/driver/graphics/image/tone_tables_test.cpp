/*
 * Checks the brightness offset and the contrast, gamma and colour-balance tables at chosen input
 * points. Each case builds one table and names the points that pin its curve, and a parameterised
 * test compares those entries with the expected outputs. The cases include settings beyond the
 * limits and settings that must give the identity.
 */
#include "driver/colour/tone_tables.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/driver/graphics/image/image_test_support.h"

namespace zk::image {
namespace {

struct Point {
  int in;
  int out;
};

void ExpectPoints(const ToneTable& table, const std::vector<Point>& points) {
  for (const auto& p : points) EXPECT_EQ(table[p.in], p.out) << "input " << p.in;
}

TEST(ToneTables, BrightnessOffsetTruncatesTowardZeroAndClamps) {
  // The offset is the setting times 2.55, truncated toward zero and clamped to ±255: 50 gives
  // 127.5 → 127, and -1 gives -2.55 → -2.
  EXPECT_EQ(BrightnessOffset(50), 127);
  EXPECT_EQ(BrightnessOffset(-50), -127);
  EXPECT_EQ(BrightnessOffset(-1), -2);
  EXPECT_EQ(BrightnessOffset(100), 255);
  EXPECT_EQ(BrightnessOffset(1000), 255);
  EXPECT_EQ(BrightnessOffset(-1000), -255);
}

struct CurveCase {
  const char* name;
  friend void PrintTo(const CurveCase& c, std::ostream* os) { *os << c.name; }
  ToneTable table;
  std::vector<Point> points;
};

class ToneCurves : public ::testing::TestWithParam<CurveCase> {};

TEST_P(ToneCurves, MatchTheFormula) { ExpectPoints(GetParam().table, GetParam().points); }

// Contrast +100 splits between 127 and 128 into 0 and 255, and -100 flattens to 127 and 128;
// settings past ±100 act as ±100.
INSTANTIATE_TEST_SUITE_P(
    Contrast, ToneCurves,
    ::testing::Values(
        CurveCase{"plus100_two_levels", ContrastTable(100), {{0, 0}, {127, 0}, {128, 255}, {255, 255}}},
        CurveCase{"beyond100_as_100", ContrastTable(250), {{127, 0}, {128, 255}}},
        CurveCase{"minus100_flat", ContrastTable(-100), {{0, 127}, {127, 127}, {128, 128}, {255, 128}}},
        CurveCase{"beyond_minus100_as_minus100", ContrastTable(-101), {{0, 127}, {255, 128}}},
        CurveCase{"plus50_steep_limited", ContrastTable(50),
                  {{0, 0}, {100, 61}, {127, 126}, {128, 128}, {200, 255}, {255, 255}}},
        CurveCase{"minus50_flatter", ContrastTable(-50), {{0, 74}, {100, 116}, {127, 127}, {200, 157}, {255, 180}}},
        CurveCase{"plus99_nearly_two_levels", ContrastTable(99), {{126, 0}, {127, 63}, {128, 191}, {129, 255}}},
        CurveCase{"minus99_nearly_flat", ContrastTable(-99), {{0, 126}, {100, 127}, {200, 128}, {255, 128}}}),
    test::ByName());

// The setting is in tenths, and the points match 255 * (x / 255) ^ (10 / g) rounded. With g = 20,
// 64 gives sqrt(64 * 255) ≈ 127.7 → 128; with g = 5, 200 gives 200² / 255 ≈ 156.9 → 157. Zero and
// negative settings give the identity.
INSTANTIATE_TEST_SUITE_P(
    Gamma, ToneCurves,
    ::testing::Values(CurveCase{"tenths10_identity", GammaTable(10), {{0, 0}, {1, 1}, {128, 128}, {255, 255}}},
                      CurveCase{"tenths20_brightens", GammaTable(20),
                                {{0, 0}, {1, 16}, {64, 128}, {128, 181}, {200, 226}, {254, 254}, {255, 255}}},
                      CurveCase{"tenths100", GammaTable(100), {{0, 0}, {1, 147}, {64, 222}, {128, 238}, {254, 255}}},
                      CurveCase{"tenths5_darkens", GammaTable(5), {{1, 0}, {64, 16}, {128, 64}, {200, 157}, {255, 255}}},
                      CurveCase{"zero_is_identity", GammaTable(0), {{1, 1}, {128, 128}, {254, 254}}},
                      CurveCase{"negative_is_identity", GammaTable(-30), {{1, 1}, {128, 128}}}),
    test::ByName());

// These are the two tables BalanceTablesFor returns. At +100 plus doubles and minus halves; at
// -100 plus is all zero and minus gains half, with outputs held at 255. A setting of 2,000,000,000
// still gives a minus table that ends at 128 for input 255.
INSTANTIATE_TEST_SUITE_P(
    Balance, ToneCurves,
    ::testing::Values(
        CurveCase{"plus100_doubles", BalanceTablesFor(100).plus, {{0, 0}, {100, 200}, {127, 254}, {128, 255}, {255, 255}}},
        CurveCase{"plus100_others_lose_half", BalanceTablesFor(100).minus, {{0, 0}, {101, 51}, {255, 128}}},
        CurveCase{"minus100_channel_off", BalanceTablesFor(-100).plus, {{0, 0}, {100, 0}, {255, 0}}},
        CurveCase{"minus100_others_gain_half", BalanceTablesFor(-100).minus, {{101, 151}, {170, 255}, {200, 255}}},
        CurveCase{"plus33_truncates", BalanceTablesFor(33).plus, {{10, 13}, {255, 255}}},
        CurveCase{"plus33_others", BalanceTablesFor(33).minus, {{10, 9}, {200, 167}}},
        CurveCase{"huge_limited_to_255", BalanceTablesFor(2'000'000'000).minus, {{1, 0}, {255, 128}}}),
    test::ByName());

}  // namespace
}  // namespace zk::image
