/*
 * Tests how print-area rectangles act on one plane. In clear mode each valid rectangle of the
 * chosen card side zeroes its clipped box in a plane of 255s. In mask mode only SP-Ink2 rectangles
 * write a falling energy ramp into a plane of zeros, using the three A1 levels. Helpers build
 * enabled PrintAreaSettings from a list of rectangles, and whole-plane checks compare every byte
 * with the expected box, so a stray write anywhere fails.
 */
#include "driver/graphics/image/print_area.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

#include "tests/driver/graphics/image/image_test_support.h"

namespace zk::image {
namespace {

using test::At;
using test::Bytes;

// Defaults to a valid front-side rectangle; the cases show side 2 acting only on the back and any
// rectValid other than 1 being ignored.
settings::PrintAreaRect Rect(LONG x, LONG y, LONG w, LONG h, LONG ink, LONG side = 1, DWORD valid = 1) {
  return {.rectValid = valid, .x = x, .y = y, .width = w, .height = h, .rectInk = ink, .rectSide = side};
}

// Slots past the given rectangles stay zero-initialised, so their rectValid of 0 keeps them out;
// 225, 160 and 100 are the levels the mask tests expect.
settings::PrintAreaSettings Areas(std::initializer_list<settings::PrintAreaRect> rects) {
  settings::PrintAreaSettings area{};
  area.areaEnabled = 1;
  area.levelA1 = {225, 160, 100};
  std::size_t i = 0;
  for (const auto& r : rects) area.rects[i++] = r;
  return area;
}

// The cleared dots of a full plane as (row range, column range) checks.
struct Cleared {
  std::size_t row0, row1, col0, col1;  // half-open
};

// Zero means cleared because the plane starts at 255. The scan stops at the first wrong dot to
// keep the output short, and the final count still fails if the expected box reaches past the
// plane, where the scan cannot look.
void ExpectOnlyCleared(const Bytes& plane, Cleared box) {
  std::size_t zeros = 0;
  for (std::size_t r = 0; r < kPlaneRows; ++r) {
    for (std::size_t c = 0; c < kPlaneRowBytes; ++c) {
      const bool inside = r >= box.row0 && r < box.row1 && c >= box.col0 && c < box.col1;
      if (At(plane, r, c) == 0) ++zeros;
      if (inside != (At(plane, r, c) == 0)) {
        ADD_FAILURE() << "dot " << r << "," << c << (inside ? " not cleared" : " cleared");
        return;
      }
    }
  }
  EXPECT_EQ(zeros, (box.row1 - box.row0) * (box.col1 - box.col0));
}

struct ClearCase {
  const char* name;
  friend void PrintTo(const ClearCase& c, std::ostream* os) { *os << c.name; }
  settings::PrintAreaRect rect;
  Cleared expected;
};

class ClearPrintArea : public ::testing::TestWithParam<ClearCase> {};

TEST_P(ClearPrintArea, ClearsExactlyTheClippedArea) {
  Bytes plane = test::Plane(255);
  ASSERT_TRUE(ApplyPrintAreas(Areas({GetParam().rect}), plane, PrintAreaMode::kClear, CardSide::kFront));
  ExpectOnlyCleared(plane, GetParam().expected);
}

// The cases imply a plane of 1036 columns by 664 rows. A YMCK box is the rectangle clipped at each
// edge, so Rect(-5, 5, 10, 2) keeps columns 0..4. SP-Ink2, and an unset ink of -1, grow the box by
// 6 rows and 4 columns on each side: Rect(100, 50, 10, 4) clears rows 44..59 and columns 96..113.
// When that grown box starts before 0 it starts at 0 but keeps its grown size, so Rect(2, 3, 10,
// 4) clears rows 0..15 and columns 0..17. INT_MAX sizes stop at the plane edge, while INT_MAX
// positions and negative sizes clear nothing.
INSTANTIATE_TEST_SUITE_P(
    Areas, ClearPrintArea,
    ::testing::Values(
        ClearCase{"ymck_exact", Rect(10, 20, 5, 3, kRectInkYmck), {20, 23, 10, 15}},
        ClearCase{"spink2_with_margin", Rect(100, 50, 10, 4, kRectInkSpInk2), {44, 60, 96, 114}},
        ClearCase{"spink2_near_corner_from_zero", Rect(2, 3, 10, 4, kRectInkSpInk2), {0, 16, 0, 18}},
        ClearCase{"unset_ink_as_spink2", Rect(100, 50, 10, 4, -1), {44, 60, 96, 114}},
        ClearCase{"past_the_right_edge_no_wrap", Rect(1030, 5, 20, 2, kRectInkYmck), {5, 7, 1030, 1036}},
        ClearCase{"spink2_past_the_right_edge", Rect(1030, 10, 20, 2, kRectInkSpInk2), {4, 18, 1026, 1036}},
        ClearCase{"left_of_the_plane", Rect(-5, 5, 10, 2, kRectInkYmck), {5, 7, 0, 5}},
        ClearCase{"above_the_plane", Rect(5, -5, 2, 10, kRectInkYmck), {0, 5, 5, 7}},
        ClearCase{"past_the_last_row", Rect(0, 660, 3, 10, kRectInkYmck), {660, 664, 0, 3}},
        ClearCase{"huge_extents", Rect(1000, 600, INT_MAX, INT_MAX, kRectInkYmck), {600, 664, 1000, 1036}},
        ClearCase{"huge_position", Rect(INT_MAX, INT_MAX, INT_MAX, INT_MAX, kRectInkSpInk2), {0, 0, 0, 0}},
        ClearCase{"negative_size", Rect(10, 10, -5, -5, kRectInkYmck), {0, 0, 0, 0}},
        ClearCase{"other_side", Rect(10, 10, 5, 5, kRectInkYmck, 2), {0, 0, 0, 0}},
        ClearCase{"not_valid", Rect(10, 10, 5, 5, kRectInkYmck, 1, 0), {0, 0, 0, 0}},
        ClearCase{"valid_must_be_1", Rect(10, 10, 5, 5, kRectInkYmck, 1, 2), {0, 0, 0, 0}}),
    test::ByName());

// The plane is two full rows plus 10 bytes of a third, so rectangles ten rows tall are cut where
// the bytes end rather than at a row boundary.
TEST(ClearPrintAreas, AllValidAreasOfTheSideAndNothingPastAShortPlane) {
  Bytes plane(2 * kPlaneRowBytes + 10, 255);
  ClearPrintAreas(Areas({Rect(0, 0, 20, 10, kRectInkYmck), Rect(30, 0, 5, 10, kRectInkYmck, 2)}), plane,
                  CardSide::kBack);
  EXPECT_EQ(std::count(plane.begin(), plane.end(), 0), 2 * 5 + 0);  // rows 0 and 1 only, columns 30..34
  ClearPrintAreas(Areas({Rect(0, 0, 20, 10, kRectInkYmck)}), plane, CardSide::kFront);
  // The front call adds columns 0..19 of rows 0 and 1 (40 dots) and all 10 bytes of the short
  // third row, giving 10 + 40 + 10 = 60.
  EXPECT_EQ(std::count(plane.begin(), plane.end(), 0), 2 * 5 + 2 * 20 + 10);
  EXPECT_FALSE(ApplyPrintAreas(Areas({}), {}, PrintAreaMode::kClear, CardSide::kFront));
}

std::vector<int> MaskColumn(const Bytes& mask, std::size_t column, std::size_t row0, std::size_t row1) {
  std::vector<int> values;
  for (std::size_t r = row0; r < row1; ++r) values.push_back(At(mask, r, column));
  return values;
}

// Mask rows run from y - 8 to y + h - 8. They hold five rows at the first level, then a ramp over
// the remaining rows from the second level towards the third. Only columns x..x+w-1 are written
// and the YMCK rectangle adds nothing, so 3 columns by 15 rows are non-zero.
TEST(SpInk2Mask, FiveRowsOfTheFirstEnergyThenARampDownToTheThird) {
  Bytes mask = test::Plane();
  ASSERT_TRUE(ApplyPrintAreas(Areas({Rect(10, 20, 3, 15, kRectInkSpInk2), Rect(500, 100, 5, 5, kRectInkYmck)}),
                              mask, PrintAreaMode::kMask, CardSide::kFront));
  // y0 = 20 - 8 = 12, y1 = 27: rows 12..16 E1, rows 17..26 160 - 60 * k / 10.
  EXPECT_EQ(MaskColumn(mask, 10, 11, 28),
            (std::vector<int>{0, 225, 225, 225, 225, 225, 160, 154, 148, 142, 136, 130, 124, 118, 112, 106, 0}));
  EXPECT_EQ(MaskColumn(mask, 12, 11, 28), MaskColumn(mask, 10, 11, 28));
  EXPECT_EQ(At(mask, 12, 9), 0);
  EXPECT_EQ(At(mask, 12, 13), 0);
  // Only SP-Ink2 areas are masked.
  EXPECT_EQ(std::count_if(mask.begin(), mask.end(), [](std::uint8_t v) { return v != 0; }), 3 * 15);
}

TEST(SpInk2Mask, EdgeCasesOfTheRamp) {
  Bytes mask = test::Plane();
  auto area = Areas({Rect(0, 3, 2, 2, kRectInkSpInk2),          // y0 = 0, five E1 rows though h = 2
                     Rect(20, 100, 1, 20, kRectInkSpInk2),      // a longer ramp
                     Rect(1035, 660, 10, 10, kRectInkSpInk2)});  // clipped to the last column and row
  area.levelA1 = {0x1FF, 180, 170};  // stored as the low byte
  // Rect(0, 3, 2, 2) would start at row -5. It starts at row 0 and still gets all five first-level
  // rows, here 255 from the low byte of 0x1FF.
  DrawSpInk2Mask(area, mask, CardSide::kFront);
  EXPECT_EQ(MaskColumn(mask, 0, 0, 6), (std::vector<int>{255, 255, 255, 255, 255, 0}));
  // y0 = 92, y1 = 112: 180 - 10 * k / 15 for k = 0..14, truncated.
  EXPECT_EQ(MaskColumn(mask, 20, 97, 113), (std::vector<int>{180, 180, 179, 178, 178, 177, 176, 176, 175,
                                                             174, 174, 173, 172, 172, 171, 0}));
  // y0 = 652, y1 = 662.
  EXPECT_EQ(MaskColumn(mask, 1035, 651, 664),
            (std::vector<int>{0, 255, 255, 255, 255, 255, 180, 178, 176, 174, 172, 0, 0}));
  // E3 above E2 (not a valid setting): the ramp stays at E3.
  Bytes flat = test::Plane();
  area = Areas({Rect(0, 20, 1, 20, kRectInkSpInk2)});
  area.levelA1 = {225, 160, 170};
  DrawSpInk2Mask(area, flat, CardSide::kFront);
  // The ramp starts at row 17, after y0 = 12 plus five first-level rows. With the third level
  // above the second, it starts at 170, not 160.
  EXPECT_EQ(MaskColumn(flat, 0, 17, 19), (std::vector<int>{170, 170}));
}

}  // namespace
}  // namespace zk::image
