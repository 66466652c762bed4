/*
 * Checks three byte-plane operations: inverting three colour planes in place to CMY, turning one
 * plane half a turn, and asking whether any byte of a plane is set. Each test also pins the
 * failing input. Planes of unequal length are refused before any byte changes, and an empty plane
 * is refused or reported as empty.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "driver/graphics/image/cmy.h"
#include "driver/graphics/image/empty_test.h"
#include "driver/graphics/image/rotate.h"
#include "tests/driver/graphics/image/image_test_support.h"

namespace zk::image {
namespace {

using test::Bytes;

TEST(InvertToCmy, EveryByteBecomes255MinusIt) {
  Bytes r{0, 1, 255}, g{10, 128, 127}, b{200, 55, 0};
  ASSERT_TRUE(InvertToCmy({r, g, b}));
  EXPECT_EQ(r, (Bytes{255, 254, 0}));
  EXPECT_EQ(g, (Bytes{245, 127, 128}));
  EXPECT_EQ(b, (Bytes{55, 200, 255}));
  Bytes shorter{1, 2};
  EXPECT_FALSE(InvertToCmy({r, g, shorter}));
  EXPECT_EQ(r, (Bytes{255, 254, 0}));
}

TEST(TurnPlane180, FirstAndLastSwapAndTheImageTurns) {
  Bytes plane = test::Plane();
  plane[0] = 1;                                  // top-left
  plane[kPlaneRowBytes - 1] = 2;                 // top-right
  plane[kPlaneBytes - kPlaneRowBytes] = 3;       // bottom-left
  ASSERT_TRUE(TurnPlane180(plane));
  // A half turn sends index i to kPlaneBytes - 1 - i, so top-right at kPlaneRowBytes - 1 lands on
  // kPlaneBytes - kPlaneRowBytes, which is bottom-left.
  EXPECT_EQ(plane[kPlaneBytes - 1], 1);                   // bottom-right
  EXPECT_EQ(plane[kPlaneBytes - kPlaneRowBytes], 2);      // bottom-left
  EXPECT_EQ(plane[kPlaneRowBytes - 1], 3);                // top-right
  EXPECT_EQ(std::count(plane.begin(), plane.end(), 0), static_cast<long>(kPlaneBytes - 3));
  EXPECT_FALSE(TurnPlane180({}));
}

TEST(IsPlaneNonEmpty, AnyNonZeroByteCounts) {
  Bytes plane = test::Plane();
  EXPECT_FALSE(IsPlaneNonEmpty(plane));
  plane.back() = 1;
  EXPECT_TRUE(IsPlaneNonEmpty(plane));
  EXPECT_FALSE(IsPlaneNonEmpty({}));
}

}  // namespace
}  // namespace zk::image
