#include "driver/graphics/core/security_strips.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace zk::graphics {
namespace {

using image::kPlaneBytes;
using image::kPlaneRowBytes;
using image::PageOrientation;

struct Dot {
  std::size_t row;
  std::size_t column;
  std::uint8_t value;
};

struct StripCase {
  const char* name;
  PageOrientation orientation;
  std::vector<Dot> input;
  std::vector<Dot> expected;  // every other byte stays 0
};

class SecurityStrips : public ::testing::TestWithParam<StripCase> {};

TEST_P(SecurityStrips, MirrorAndSwapRunsWithinTheirStrip) {
  const StripCase& c = GetParam();
  std::vector<std::uint8_t> black(kPlaneBytes), out(kPlaneBytes, 0xEE), expected(kPlaneBytes);
  for (const Dot& d : c.input) black[d.row * kPlaneRowBytes + d.column] = d.value;
  for (const Dot& d : c.expected) expected[d.row * kPlaneRowBytes + d.column] = d.value;
  TransformSecurityStrips(black, out, c.orientation);
  EXPECT_EQ(out, expected);
  EXPECT_EQ(black, expected);
}

constexpr auto kPortrait = PageOrientation::kPortrait;
constexpr auto kLandscape = PageOrientation::kLandscape;

INSTANTIATE_TEST_SUITE_P(
    Cases, SecurityStrips,
    ::testing::Values(
        // Columns 10..13 of the first row band: mirrored (1 2 4 8 -> 9 6 6 9),
        // then the halves swapped and ORed (-> 15 everywhere).
        StripCase{"PortraitRunOfFour", kPortrait,
                  {{5, 10, 1}, {5, 11, 2}, {5, 12, 4}, {5, 13, 8}},
                  {{5, 10, 15}, {5, 11, 15}, {5, 12, 15}, {5, 13, 15}}},
        // Rows of a column band; the same run in the second band (columns 60..119).
        StripCase{"LandscapeRunOfFour", kLandscape,
                  {{20, 70, 1}, {21, 70, 2}, {22, 70, 4}, {23, 70, 8}},
                  {{20, 70, 15}, {21, 70, 15}, {22, 70, 15}, {23, 70, 15}}},
        // A run of two only mirrors; a single line is left as it is.
        StripCase{"ShortRuns", kPortrait,
                  {{0, 100, 1}, {59, 101, 2}, {30, 200, 4}},
                  {{0, 100, 1}, {59, 100, 2}, {0, 101, 1}, {59, 101, 2}, {30, 200, 4}}},
        // A run reaching the strip's last row stops one row before it.
        StripCase{"RunAtTheStripsEnd", kLandscape,
                  {{660, 0, 1}, {661, 0, 2}, {662, 0, 4}, {663, 0, 8}},
                  {{660, 0, 5}, {661, 0, 2}, {662, 0, 5}, {663, 0, 8}}},
        // Rows 660..663 (portrait) and columns 1020..1035 (landscape) belong to no strip.
        StripCase{"PortraitTailRows", kPortrait,
                  {{660, 10, 1}, {660, 11, 2}, {660, 12, 4}, {660, 13, 8}},
                  {{660, 10, 1}, {660, 11, 2}, {660, 12, 4}, {660, 13, 8}}},
        StripCase{"LandscapeTailColumns", kLandscape,
                  {{10, 1020, 1}, {11, 1020, 2}, {12, 1020, 4}, {13, 1020, 8}},
                  {{10, 1020, 1}, {11, 1020, 2}, {12, 1020, 4}, {13, 1020, 8}}}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace zk::graphics
