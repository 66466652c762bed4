// The one-pass decision on built planes: each case sets a few bytes and
// says what the check answers and what erase mode leaves.
#include "portmon/monitor/protected_area.h"

#include <gtest/gtest.h>

namespace zk::portmon {
namespace {

using spool::kPlaneBytes;
using spool::kPlaneRowBytes;

// A spool record header followed by an all-zero plane. With every byte zero, only the dots a case
// sets can affect the decision.
std::vector<std::uint8_t> Plane() { return std::vector<std::uint8_t>(spool::kSpoolRecordHeaderSize + kPlaneBytes, 0); }
// Addresses a byte of the plane by row and column, skipping the record header. Rows are
// kPlaneRowBytes apart.
std::uint8_t& At(std::vector<std::uint8_t>& plane, std::size_t row, std::size_t column) {
  return plane[spool::kSpoolRecordHeaderSize + row * kPlaneRowBytes + column];
}

// One decision case. The flags say which planes the set carries, and "colour" adds the Y, M and C
// planes together. The mode and position go into the film panel mode and the overlay position.
struct Case {
  const char* name;
  bool colour, black, overlay, security, mask;
  std::uint8_t mode, position;
  // A dot: plane ('K' black, 'Y' yellow, 'O' overlay) at row, column.
  std::vector<std::tuple<char, std::size_t, std::size_t>> dots;
  int expected;
};

TEST(ProtectedAreaTest, DecidesOnePassOrSeveral) {
  // Black at row 611, column 42 is inside the protected rectangle; row 610 and row 644, column 272
  // are outside it. Position 16 moves the rectangle so that row 51, column 993 falls inside.
  // Colour two dots from an overlay dot forces several passes, while three dots away does not.
  const std::vector<Case> cases{
      {"no overlay", true, true, false, false, false, 0, 0, {}, kOneFilmPass},
      {"security without mask", true, false, false, true, false, 0, 0, {}, kSeveralFilmPasses},
      {"security with mask", true, false, false, true, true, 0, 0, {}, kOneFilmPass},
      {"overlay alone", false, false, true, false, false, 0, 0, {}, kOneFilmPass},
      {"black in the rectangle", false, true, true, false, false, 0, 0, {{'K', 611, 42}}, kSeveralFilmPasses},
      {"black just outside", false, true, true, false, false, 0, 0, {{'K', 610, 42}, {'K', 644, 272}}, kOneFilmPass},
      {"black at the other end", false, true, true, false, false, 0, 16, {{'K', 51, 993}}, kSeveralFilmPasses},
      {"colour next to an overlay dot", true, false, true, false, false, 0, 0, {{'O', 100, 100}, {'Y', 102, 98}},
       kSeveralFilmPasses},
      {"colour three dots away", true, false, true, false, false, 0, 0, {{'O', 100, 100}, {'Y', 103, 100}},
       kOneFilmPass},
      {"overlay at the plane's corner", true, false, true, false, false, 0, 0, {{'O', 0, 0}, {'Y', 2, 2}},
       kSeveralFilmPasses},
      {"erase mode", true, true, true, false, false, 1, 0, {{'K', 611, 42}, {'O', 10, 10}, {'Y', 11, 11}},
       kOneFilmPass},
      {"unknown mode", false, true, true, false, false, 2, 0, {}, kSeveralFilmPasses},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CardRecordSet set;
    // The chained assignment gives Y, M and C each their own zeroed plane.
    if (c.colour) set[CardSlot::kPlaneY] = set[CardSlot::kPlaneM] = set[CardSlot::kPlaneC] = Plane();
    if (c.black) set[CardSlot::kPlaneK] = Plane();
    if (c.overlay) set[CardSlot::kPlaneOverlay] = Plane();
    if (c.security) set[CardSlot::kPlaneSecurity] = Plane();
    if (c.mask) set[CardSlot::kPlaneMask] = Plane();
    set.overlayFilmPanelMode = c.mode;
    set.overlayPosition = c.position;
    for (const auto& [plane, row, column] : c.dots) {
      // Any dot letter other than 'K' or 'Y' lands on the overlay plane.
      const CardSlot slot = plane == 'K' ? CardSlot::kPlaneK : plane == 'Y' ? CardSlot::kPlaneY : CardSlot::kPlaneOverlay;
      At(set[slot], row, column) = 0xFF;
    }
    EXPECT_EQ(CheckProtectedArea(set), c.expected);
    // In erase mode the check clears the black dot inside the rectangle and the yellow dot next to
    // the overlay, but leaves the overlay dot set. That is why the case answers one pass.
    if (c.mode == kFilmPanelErase) {
      EXPECT_EQ(At(set[CardSlot::kPlaneK], 611, 42), 0);
      EXPECT_EQ(At(set[CardSlot::kPlaneY], 11, 11), 0);
      EXPECT_EQ(At(set[CardSlot::kPlaneOverlay], 10, 10), 0xFF);
    }
  }
}

}  // namespace
}  // namespace zk::portmon
