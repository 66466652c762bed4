#include "driver/graphics/image/error_diffusion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <string>

#include "tests/driver/graphics/image/image_test_support.h"

namespace zk::image {
namespace {

using test::At;
using test::Bytes;

Bytes Diffused(const Bytes& grey) {
  Bytes dots(kPlaneBytes, 7);
  DiffuseToBlack(std::span<const std::uint8_t, kPlaneBytes>(grey), std::span<std::uint8_t, kPlaneBytes>(dots));
  return dots;
}

TEST(ErrorDiffusion, OutputIsTwoLevelAndKeepsTheMeanGrey) {
  for (const int grey : {0, 1, 64, 128, 129, 200, 255}) {
    const Bytes dots = Diffused(test::Plane(static_cast<std::uint8_t>(grey)));
    ASSERT_TRUE(std::all_of(dots.begin(), dots.end(), [](std::uint8_t v) { return v == 0 || v == 255; }));
    const double mean = std::accumulate(dots.begin(), dots.end(), 0.0) / static_cast<double>(dots.size());
    // Rows 0 and 1 and the edge columns take no error: allow for them.
    EXPECT_NEAR(mean, grey, 3.0) << "grey " << grey;
  }
}

TEST(ErrorDiffusion, FirstRowsAndEdgeColumnsAreThresholdedAt128) {
  Bytes grey = test::Plane(100);
  const Bytes dots = Diffused(grey);
  for (std::size_t row : {0u, 1u, 2u, 300u, 663u}) {
    for (std::size_t column : {0u, 1u, 1034u, 1035u}) EXPECT_EQ(At(dots, row, column), 0) << row << "," << column;
  }
  for (std::size_t column = 0; column < kPlaneRowBytes; ++column) {
    EXPECT_EQ(At(dots, 0, column), 0);
    EXPECT_EQ(At(dots, 1, column), 0);
  }
  grey[5] = 129;
  EXPECT_EQ(Diffused(grey)[5], 255);
}

std::string DotsOf(const Bytes& dots, std::size_t row, std::size_t columns) {
  std::string text;
  for (std::size_t c = 0; c < columns; ++c) text += At(dots, row, c) ? '1' : '0';
  return text;
}

// Grey 64 leaves errors of 64 in rows 0 and 1. Row 2, column 2: 48 * 64 / 48
// = 64, and 64 + 64 = 128 is not above 128: no dot, error 128. Column 3:
// (36 * 64 + 5 * 64 + 7 * 128) / 48 = 73, 137: a dot. The rows below follow
// from the same weights (worked out independently of this code).
TEST(ErrorDiffusion, WeightsOfTheTwelveNeighbours) {
  const Bytes dots = Diffused(test::Plane(64));
  EXPECT_EQ(DotsOf(dots, 2, 24), "000100100100100100100100");
  EXPECT_EQ(DotsOf(dots, 3, 24), "000000100000100000100000");
  EXPECT_EQ(DotsOf(dots, 4, 24), "001001001001001001001001");
}

TEST(ErrorDiffusion, MayWorkInPlace) {
  const Bytes grey = test::NoisePlane(11);
  Bytes inPlace = grey;
  DiffuseToBlack(std::span<const std::uint8_t, kPlaneBytes>(inPlace), std::span<std::uint8_t, kPlaneBytes>(inPlace));
  EXPECT_EQ(inPlace, Diffused(grey));
}

}  // namespace
}  // namespace zk::image
