// Digests of the outputs of the passes that get speed work: any change to
// their bytes, however small, fails here. The values were checked against a
// separate, plain implementation of the documented formulas.
#include <gtest/gtest.h>

#include "driver/graphics/image/black_gamma.h"
#include "driver/colour/colour_adjust.h"
#include "driver/graphics/image/error_diffusion.h"
#include "platform/digest/fnv1a.h"
#include "tests/driver/graphics/image/image_test_support.h"

namespace zk::image {
namespace {

using test::Bytes;

// A page-like grey: smooth gradients with noise on top.
Bytes GradientPlane(std::uint32_t seed) {
  Bytes plane = test::NoisePlane(seed);
  for (std::size_t r = 0; r < kPlaneRows; ++r) {
    for (std::size_t c = 0; c < kPlaneRowBytes; ++c) {
      auto& v = plane[r * kPlaneRowBytes + c];
      v = static_cast<std::uint8_t>((r * 255 / kPlaneRows + c * 255 / kPlaneRowBytes) / 2 + v % 16);
    }
  }
  return plane;
}

TEST(GoldenDigest, ErrorDiffusion) {
  const Bytes grey = GradientPlane(21);
  Bytes dots(kPlaneBytes);
  DiffuseToBlack(std::span<const std::uint8_t, kPlaneBytes>(grey), std::span<std::uint8_t, kPlaneBytes>(dots));
  EXPECT_EQ(digest::Fnv1a64(dots), 7688109772770220190ull);
}

TEST(GoldenDigest, ColourAdjustAndBlackGamma) {
  Bytes r = GradientPlane(1), g = GradientPlane(2), b = GradientPlane(3);
  ASSERT_TRUE(ApplyColorAdjust({1, 12, -35, {14, 9, 22}, {25, -40, 10}}, {r, g, b}));
  EXPECT_EQ(digest::Fnv1a64(b, digest::Fnv1a64(g, digest::Fnv1a64(r))), 962457557103707529ull);
  settings::DitherSettings dither{};
  dither.ditherAdjust = {13, 20, 27};
  ASSERT_TRUE(ApplyBlackGamma(dither, {r, g, b}));
  EXPECT_EQ(digest::Fnv1a64(b, digest::Fnv1a64(g, digest::Fnv1a64(r))), 1916353855650946688ull);
}

}  // namespace
}  // namespace zk::image
