/*
 * Tests LoadOverlayBitmaps, which walks the overlay entries of the settings and draws those for
 * the requested side onto one plane. It stops at the first unused entry; a failing entry does not
 * stop later ones, and the last failure's code and entry index are reported. The fixture writes a
 * 2 × 1 white bitmap and a file that is not a bitmap. It fills entries in order with Add, and
 * every Load draws onto the same plane. The security pattern test covers ReadSecurityPattern,
 * which reads at most one plane of bytes from a fixed file into a buffer.
 */
#include "driver/graphics/image/overlay_loader.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "driver/graphics/image/security_pattern.h"
#include "spoolstream/spool_record.h"
#include "platform/text/fixed_field.h"
#include "tests/driver/graphics/image/image_test_support.h"
#include "tests/support/temp_sysroot.h"

namespace zk::image {
namespace {

using test::At;
using test::Bytes;

class OverlayFiles : public zk::test::TempSysrootTest {
 protected:
  void SetUp() override {
    const auto white = [](int, int) { return 0xFFFFFFu; };
    test::WriteFile(u"C:\\Overlay\\white.bmp", test::MakeBitmap({.width = 2, .height = 1, .bits = 24, .pixel = white}));
    test::WriteFile(u"C:\\Overlay\\bad.bmp", std::string_view("not a bitmap at all"));
  }

  // Fills the next free entry slot; `used` 0 marks the entry unused.
  void Add(std::u16string_view file, LONG x, LONG y, CardSide side = CardSide::kFront, DWORD used = 1) {
    auto& entry = overlay_.entries[count_++];
    entry.overlayUsed = used;
    text::CopyToField(entry.overlayFile, file);
    entry.overlayX = x;
    entry.overlayY = y;
    entry.overlaySide = static_cast<LONG>(side);
  }

  OverlayLoadResult Load(CardSide side = CardSide::kFront) {
    return LoadOverlayBitmaps(overlay_, 0, PageOrientation::kLandscape, side, plane_);
  }

  // White pixels draw 255, so this counts drawn pixels: 2 for each white.bmp drawn.
  std::size_t Inked() const {
    return static_cast<std::size_t>(std::count(plane_.begin(), plane_.end(), 255));
  }

  settings::OverlaySettings overlay_{};
  std::size_t count_ = 0;
  // Shared by every Load in a test, so drawing accumulates.
  Bytes plane_ = test::Plane();
};

TEST_F(OverlayFiles, DrawsTheSidesEntriesUpToTheFirstUnusedOne) {
  Add(u"C:\\Overlay\\white.bmp", 0, 0);
  // Differs only in letter case and must still be found; it covers row 10, columns 10 and 11.
  Add(u"c:\\OVERLAY\\WHITE.BMP", 10, 10);
  Add(u"C:\\Overlay\\white.bmp", 20, 20, CardSide::kBack);
  Add(u"C:\\Overlay\\white.bmp", 30, 30, CardSide::kFront, 0);
  Add(u"C:\\Overlay\\white.bmp", 40, 40);  // after the unused entry: not drawn
  const OverlayLoadResult result = Load();
  EXPECT_EQ(result.code, kResultSuccess);
  EXPECT_FALSE(result.failedIndex.has_value());
  // Only the first two front entries are drawn: the back entry is skipped and the unused one ends
  // the walk.
  EXPECT_EQ(Inked(), 4u);
  EXPECT_EQ(At(plane_, 10, 11), 255);
  EXPECT_EQ(At(plane_, 40, 40), 0);
}

TEST_F(OverlayFiles, TheLastFailureIsReportedAndLaterEntriesStillDrawn) {
  Add(u"C:\\Overlay\\missing.bmp", 0, 0);
  Add(u"C:\\Overlay\\white.bmp", 0, 0);
  Add(u"C:\\Overlay\\bad.bmp", 0, 0);
  Add(u"C:\\Overlay\\white.bmp", 10, 10);
  Add(u"C:\\Overlay", 0, 0, CardSide::kBack);  // a folder, on the other side
  OverlayLoadResult result = Load();
  EXPECT_EQ(result.code, spool::ERR_UV_FORMAT);
  // Entries 0 and 2 both fail; the later one is reported, and both whites still drew.
  EXPECT_EQ(result.failedIndex, 2u);
  EXPECT_EQ(Inked(), 4u);

  result = Load(CardSide::kBack);
  EXPECT_EQ(result.code, spool::ERR_UV_OPEN);
  // The index counts every entry, not only those for the side.
  EXPECT_EQ(result.failedIndex, 4u);
}

TEST_F(OverlayFiles, NothingWhenTheFirstEntryIsUnused) {
  // The walk ends before the missing file is tried, so no error.
  Add(u"C:\\Overlay\\missing.bmp", 0, 0, CardSide::kFront, 0);
  const OverlayLoadResult result = Load();
  EXPECT_EQ(result.code, kResultSuccess);
  EXPECT_FALSE(result.failedIndex.has_value());
}

class SecurityPattern : public zk::test::TempSysrootTest {};

TEST_F(SecurityPattern, ReadsUpToOnePlaneAndZeroFillsTheRest) {
  Bytes scratch(kPlaneBytes, 7);
  // With no pattern file, false is returned and the buffer keeps its contents.
  EXPECT_FALSE(ReadSecurityPattern(scratch));
  EXPECT_EQ(scratch, Bytes(kPlaneBytes, 7));

  EXPECT_NE(SecurityPatternPath().find(u"\\TKW10PD.ks"), std::u16string::npos);
  test::WriteFile(SecurityPatternPath(), Bytes{1, 2, 3});
  ASSERT_TRUE(ReadSecurityPattern(scratch));
  // Three bytes are copied and the rest of the buffer becomes zero.
  EXPECT_EQ(Bytes(scratch.begin(), scratch.begin() + 4), (Bytes{1, 2, 3, 0}));
  EXPECT_EQ(std::count(scratch.begin(), scratch.end(), 0), static_cast<long>(kPlaneBytes - 3));

  // One byte more than a plane: only the first kPlaneBytes bytes are read, and noise shows any
  // reordering.
  Bytes longer = test::NoisePlane(3);
  longer.push_back(1);
  test::WriteFile(SecurityPatternPath(), longer);
  ASSERT_TRUE(ReadSecurityPattern(scratch));
  longer.pop_back();
  EXPECT_EQ(scratch, longer);
}

}  // namespace
}  // namespace zk::image
