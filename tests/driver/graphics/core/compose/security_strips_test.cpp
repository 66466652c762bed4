/*
 * Checks TransformSecurityStrips, which derives the security plane from the black plane. The plane
 * is cut into strips 60 lines wide, rows in portrait and byte columns in landscape. Within a
 * strip, each run of neighbouring inked lines is mirrored and ORed back, then its quarters are
 * swapped in halves and ORed again. Hand-made cases cover runs of four, short runs, a run at a
 * strip's end and lines outside every strip; a random plane is compared with PlainTransform, a
 * plane-wide form of the same rules.
 */
#include "driver/graphics/core/security_strips.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace zk::graphics {
namespace {

using image::kPlaneBytes;
using image::kPlaneRowBytes;
using image::kPlaneRows;
using image::PageOrientation;

// One byte of the plane, by row and byte column.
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
  // out starts at 0xEE, so any byte the transform leaves unwritten shows up.
  std::vector<std::uint8_t> black(kPlaneBytes), out(kPlaneBytes, 0xEE), expected(kPlaneBytes);
  for (const Dot& d : c.input) black[d.row * kPlaneRowBytes + d.column] = d.value;
  for (const Dot& d : c.expected) expected[d.row * kPlaneRowBytes + d.column] = d.value;
  TransformSecurityStrips(black, out, c.orientation);
  EXPECT_EQ(out, expected);
  // The transform also leaves its result in its input.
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

// The transform as written down, plane-wide passes and all, against the
// driver's run-by-run form, over planes with runs of every length.
std::vector<std::uint8_t> PlainTransform(std::vector<std::uint8_t> p, PageOrientation orientation) {
  const bool portrait = orientation == kPortrait;
  // Per the cases above, portrait has 664 / 60 = 11 strips of rows and landscape 1036 / 60 = 17
  // strips of columns; the leftover 4 rows or 16 columns are not touched.
  const std::size_t strips = portrait ? kPlaneRows / 60 : kPlaneRowBytes / 60;
  // A line is one position across a strip, a column in portrait and a row in landscape, and holds
  // 60 bytes.
  const std::size_t lines = portrait ? kPlaneRowBytes : kPlaneRows;
  const auto at = [&](std::size_t strip, std::size_t line, std::size_t i) {
    return portrait ? (strip * 60 + i) * kPlaneRowBytes + line : line * kPlaneRowBytes + strip * 60 + i;
  };
  // Pass 0 mirrors and pass 1 swaps; each pass finds its runs on the plane as the previous pass
  // left it.
  for (int pass = 0; pass < 2; ++pass) {
    std::vector<std::uint8_t> out(kPlaneBytes, 0);
    for (std::size_t strip = 0; strip < strips; ++strip) {
      // A line is inked if any of its 60 bytes in this strip is non-zero.
      std::vector<bool> inked(lines);
      for (std::size_t l = 0; l < lines; ++l) {
        for (std::size_t i = 0; i < 60; ++i) inked[l] = inked[l] || p[at(strip, l, i)] != 0;
      }
      for (std::size_t l = 0; l < lines;) {
        if (!inked[l]) {
          ++l;
          continue;
        }
        const std::size_t s = l;
        while (l < lines && inked[l]) ++l;
        // A run that reaches the strip's last line loses that line; a one-line run there ends this
        // strip's scan.
        std::size_t e = l - 1;
        if (e == lines - 1) {
          if (e == s) break;
          --e;
        }
        const auto copy = [&](std::size_t from, std::size_t to) {
          for (std::size_t i = 0; i < 60; ++i) out[at(strip, to, i)] = p[at(strip, from, i)];
        };
        // Mirror: line k goes to s + e - k, so lines holding 1 2 4 8 receive 8 4 2 1.
        if (pass == 0 && s < e) {
          for (std::size_t k = s; k <= e; ++k) copy(k, s + e - k);
        }
        // Swap: with q a quarter of the length, the first 2q lines move up by 2q and the next 2q
        // down. For a run of 6, q is 1: lines s and s+1 trade with s+2 and s+3, and the last two
        // stay.
        if (pass == 1 && e - s + 1 >= 4) {
          const std::size_t q = (e - s + 1) / 4;
          for (std::size_t k = s; k < s + 2 * q; ++k) copy(k, k + 2 * q);
          for (std::size_t k = s + 2 * q; k < s + 4 * q; ++k) copy(k, k - 2 * q);
        }
      }
    }
    // Moved lines are ORed in, so no inked byte is ever cleared.
    for (std::size_t i = 0; i < kPlaneBytes; ++i) p[i] |= out[i];
  }
  return p;
}

TEST(SecurityStrips, RunsOfEveryLengthMatchThePlainForm) {
  for (const PageOrientation orientation : {kPortrait, kLandscape}) {
    std::vector<std::uint8_t> black(kPlaneBytes, 0);
    std::uint32_t x = 99;
    const auto next = [&] {
      x ^= x << 13;
      x ^= x >> 17;
      x ^= x << 5;
      return x;
    };
    // Bars of random length and place, their bytes of random value.
    for (int bar = 0; bar < 400; ++bar) {
      const std::size_t row = next() % kPlaneRows;
      const std::size_t column = next() % kPlaneRowBytes;
      const std::size_t length = 1 + next() % 90;
      const bool across = next() % 2 == 0;
      for (std::size_t k = 0; k < length; ++k) {
        const std::size_t r = across ? row : row + k;
        const std::size_t c = across ? column + k : column;
        if (r < kPlaneRows && c < kPlaneRowBytes) black[r * kPlaneRowBytes + c] = static_cast<std::uint8_t>(1 + next() % 255);
      }
    }
    // PlainTransform takes the plane by value, so black is still the untouched input for the
    // driver's form.
    const auto expected = PlainTransform(black, orientation);
    std::vector<std::uint8_t> out(kPlaneBytes);
    TransformSecurityStrips(black, out, orientation);
    EXPECT_TRUE(out == expected) << (orientation == kPortrait ? "portrait" : "landscape");
  }
}

}  // namespace
}  // namespace zk::graphics
