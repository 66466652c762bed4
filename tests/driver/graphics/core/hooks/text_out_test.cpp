// DrvTextOut: data text becomes records in the stream at once; other text is
// drawn, black and overlay-coloured text also into the surface slices.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "driver/graphics/core/drv_functions.h"
#include "hooks_fixture.h"
#include "platform/gdi/engine.h"

namespace zk::graphics::test {
namespace {

using spool::SpoolRecordType;
using Rt = spool::SpoolRecordType;

// One decoded spool record: its type and a copy of its payload; the defaulted equality lets an
// expectation compare type and payload at once.
struct Record {
  SpoolRecordType type;
  Bytes payload;
  friend bool operator==(const Record&, const Record&) = default;
};

// Copies each payload out of the record view into its own Bytes, so the returned records do not
// depend on the views ReadSpoolStream hands to the callback.
std::vector<Record> Records(const Bytes& stream) {
  std::vector<Record> records;
  spool::ReadSpoolStream(stream, [&](const spool::SpoolRecordView& r) {
    records.push_back({r.header.type, Bytes(r.payload.begin(), r.payload.end())});
  });
  return records;
}

Bytes Ascii(std::string_view s) { return Bytes(s.begin(), s.end()); }

// True when every byte is 255, the value a whitened slice holds; an empty span also counts as
// white.
bool AllWhite(std::span<const std::uint8_t> bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 255; });
}

// Passes a solid foreground brush of the given colour, a green background brush, a brush origin of
// (0,0) and the copy-pen mix; the opaque rectangle, clip and extra rectangles are left null unless
// given.
BOOL Draw(SURFOBJ* so, TestText& text, ULONG colour, RECTL* opaque = nullptr, CLIPOBJ* clip = nullptr,
          RECTL* extra = nullptr) {
  BRUSHOBJ fore = SolidBrush(colour);
  BRUSHOBJ back = SolidBrush(0x00FF00);
  POINTL origin{0, 0};
  return DrvTextOut(so, text.str.get(), text.font.get(), clip, extra, opaque, &fore, &back, &origin, kCopyPen);
}

// --- Data text --------------------------------------------------------------------

class DataText : public SurfaceTest {
 protected:
  // Both settings are made before the device opens; the tests here use option 16, under which data
  // text becomes records.
  void OpenMagnetic(BYTE magneticOption) {
    Open([&](settings::DriverSettingsRecord& r) {
      r.devmode.job.magneticOption = magneticOption;
      r.devmode.printerSettings.inlineType = 1;
    });
  }
};

// The 80 letters after the track-1 prefix give a track-1 record of only their first 76; the second
// record follows the first in call order, and neither string marks the page or black text slices.
TEST_F(DataText, RecordsGoIntoThePageInCallOrderAndAreNotDrawn) {
  OpenMagnetic(16);
  device_->StartDoc();
  device_->StartPage();
  const std::string letters(80, 'Q');
  TestText track1(u"~?1" + std::u16string(letters.begin(), letters.end()), {10, 60});
  // User data is binary: a NUL among the string's units is data too.
  TestText hook(std::u16string(u"~?@hook\0data", 12), {10, 120});
  EXPECT_TRUE(Draw(So(), track1, 0));
  EXPECT_TRUE(Draw(So(), hook, 0x0000FF));
  EXPECT_TRUE(AllWhite(SliceOf(Slice::PageSlice)));
  EXPECT_TRUE(AllWhite(SliceOf(Slice::BlackTextSlice)));
  device_->SendPage();
  device_->EndDoc();

  const auto records = Records(device_->Stream());
  // At least five records: job header, the two data records, end of side and end of job.
  ASSERT_GE(records.size(), 5u);
  EXPECT_EQ(records[0].type, Rt::REC_JOB_HEADER);
  EXPECT_EQ(records[1], (Record{Rt::REC_MAG_TRACK1, Ascii(letters.substr(0, 76))}));
  // The explicit length of 9 keeps the NUL in the expected payload, as the length of 12 does for
  // the string drawn above.
  EXPECT_EQ(records[2], (Record{Rt::REC_USER_HOOK, Ascii(std::string_view("hook\0data", 9))}));
  EXPECT_EQ(records[records.size() - 2].type, Rt::REC_END_OF_SIDE);
  EXPECT_EQ(records.back().type, Rt::REC_END_OF_JOB);
}

// Options are read on every call: a setting changed in the record (as the
// device-setting escape does) decides the next text.
TEST_F(DataText, FormsTheOptionsDoNotAllowAndOtherTildeTextAreDrawn) {
  OpenMagnetic(16);
  device_->StartDoc();
  device_->StartPage();
  // Changed in the open device's settings, so this call's text is judged against option 0 and
  // drawn.
  Pdev().settings.devmode.job.magneticOption = 0;
  TestText track1(u"~?1ABCDEF", {10, 60});
  EXPECT_TRUE(Draw(So(), track1, 0));
  EXPECT_FALSE(AllWhite(SliceOf(Slice::PageSlice)));
  EXPECT_FALSE(AllWhite(SliceOf(Slice::BlackTextSlice)));
  // Whitened again so that marks found after the loop come only from the strings drawn in it.
  PaintSlicesWhite(Pdev());
  for (const char16_t* s : {u"~", u"~?1", u"~X1ABC", u"~1%ABC"}) {
    TestText other(s, {10, 60});
    // The failure message narrows each UTF-16 unit to a char, which is enough for these ASCII
    // strings.
    EXPECT_TRUE(Draw(So(), other, 0)) << std::string(s, s + std::char_traits<char16_t>::length(s));
  }
  EXPECT_FALSE(AllWhite(SliceOf(Slice::PageSlice)));
  device_->SendPage();
  device_->EndDoc();
  // Drawn text reaches the planes; none of it becomes a data record.
  bool planes = false;
  for (const Record& r : Records(device_->Stream())) {
    // Every record type must be a known one; none may be a data record, and at least one must
    // carry a plane.
    const auto* info = spool::FindSpoolRecordType(r.type);
    ASSERT_NE(info, nullptr) << static_cast<int>(r.type);
    EXPECT_NE(info->kind, spool::RecordKind::kData) << static_cast<int>(r.type);
    planes = planes || info->kind == spool::RecordKind::kPlane;
  }
  EXPECT_TRUE(planes);
}

// --- Slices -----------------------------------------------------------------------

constexpr RECTL kRed{20, 30, 300, 90};

// Writes three bytes per pixel at y * stride + x * 3 over the kRed rectangle, matching the layout
// of colour kind 2.
void FillRed(std::span<std::uint8_t> page, LONG stride) {
  for (LONG y = kRed.top; y < kRed.bottom; ++y) {
    for (LONG x = kRed.left; x < kRed.right; ++x) {
      std::uint8_t* p = page.data() + y * stride + x * 3;
      p[0] = 255;  // colour kind 2: red, green, blue
      p[1] = 0;
      p[2] = 0;
    }
  }
}

TEST_F(SurfaceTest, BlackTextOverRedGoesToTheBlackSliceWithTheRedUnderIt) {
  // Colour mode 2 is expected to give colour kind 2, the layout FillRed assumes.
  Open([](settings::DriverSettingsRecord& r) { r.devmode.options.colorMode = 2; });
  ASSERT_EQ(Pdev().derived.colourKind, 2u);
  device_->StartDoc();
  device_->StartPage();  // all slices white
  const auto page = SliceOf(Slice::PageSlice);
  FillRed(page, Pdev().band.stride);
  // Taken after the red fill, so the under slice is checked against the red, not against white.
  const Bytes before(page.begin(), page.end());
  TestText text(u"Black over red", {30, 75}, gdi::GlyphDepth::Gray);
  ASSERT_TRUE(Draw(So(), text, 0));

  const auto black = SliceOf(Slice::BlackTextSlice);
  const auto under = SliceOf(Slice::UnderTextSlice);
  std::size_t changed = 0;
  // Any byte the text changed, or that the black slice holds: the black slice equals the page byte
  // and the under slice holds the page byte from before; every other under byte stays white.
  for (std::size_t i = 0; i < page.size(); ++i) {
    if (page[i] != before[i] || black[i] != 255) {
      ++changed;
      ASSERT_EQ(black[i], page[i]) << i;
      ASSERT_EQ(under[i], before[i]) << i;  // the red (or white) that was there
    } else {
      ASSERT_EQ(under[i], 255) << i;
    }
  }
  EXPECT_GT(changed, 100u);
  // Some glyph bytes lie over the red: under them the red is kept.
  std::size_t overRed = 0;
  // An under byte of 0 can only come from the green or blue byte of a red pixel, so this counts
  // glyph bytes that lie over the red.
  for (std::size_t i = 0; i < page.size(); ++i) overRed += black[i] != 255 && under[i] == 0 ? 1 : 0;
  EXPECT_GT(overRed, 50u);
  EXPECT_TRUE(AllWhite(SliceOf(Slice::SpareSlice)));
  EXPECT_TRUE(AllWhite(SliceOf(Slice::OverlayTextSlice)));
  device_->SendPage();
  device_->EndDoc();
}

// Overlay-coloured text on the pages that carry the overlay with the colour
// panels reaches only the overlay slice; elsewhere it is drawn normally.
struct OverlayCase {
  const char* name;
  BYTE printMode;
  BYTE uvMode;
  BYTE backUvMode;
  int page;  // of a both-sides card, front first
  // True when the text should reach only the overlay slice and leave the page slice white.
  bool toOverlaySlice;
};

class OverlayText : public SurfaceTest, public ::testing::WithParamInterface<OverlayCase> {};

TEST_P(OverlayText, ReachesTheOverlaySliceOnlyWhereTheSideAsks) {
  const OverlayCase c = GetParam();
  // The same colour is set as the overlay text colour of both sides and used as the text's colour.
  constexpr DWORD kUvText = 0x00010101;
  Open([&](settings::DriverSettingsRecord& r) {
    r.devmode.job.sideMode = spool::kSideModeBothSides;
    r.devmode.front.printMode = c.printMode;
    r.devmode.front.uvMode = c.uvMode;
    r.devmode.back.printMode = c.printMode;
    r.devmode.back.uvMode = c.backUvMode;
    r.devmode.front.uvTextColor = r.devmode.back.uvTextColor = kUvText;
  });
  device_->StartDoc();
  // Page() passes whole pages, so page 2 draws on the back of the card.
  for (int p = 1; p < c.page; ++p) device_->Page();
  device_->StartPage();
  TestText text(u"Overlay", {20, 60});
  ASSERT_TRUE(Draw(So(), text, kUvText));
  // The page slice is white exactly when the text went to the overlay slice, and the overlay slice
  // exactly when it did not.
  EXPECT_EQ(AllWhite(SliceOf(Slice::PageSlice)), c.toOverlaySlice);
  EXPECT_EQ(AllWhite(SliceOf(Slice::OverlayTextSlice)), !c.toOverlaySlice);
  EXPECT_TRUE(AllWhite(SliceOf(Slice::BlackTextSlice)));
  EXPECT_TRUE(AllWhite(SliceOf(Slice::UnderTextSlice)));
  device_->SendPage();
  device_->EndDoc();
}

// On the front, print and overlay modes of 17/17 or 19/19 send the text to the overlay slice,
// while overlay mode 16 or print mode 3 draws it normally; on the back, the back's own overlay
// mode decides.
INSTANTIATE_TEST_SUITE_P(Sides, OverlayText,
                         ::testing::Values(OverlayCase{"FrontUv17", 17, 17, 16, 1, true},
                                           OverlayCase{"FrontMode19Uv19", 19, 19, 16, 1, true},
                                           OverlayCase{"FrontUv16", 17, 16, 17, 1, false},
                                           OverlayCase{"FrontWithoutOverlayPanel", 3, 17, 17, 1, false},
                                           OverlayCase{"BackUv17", 18, 16, 17, 2, true},
                                           OverlayCase{"BackUv16", 18, 17, 16, 2, false}),
                         [](const auto& test) { return std::string(test.param.name); });

// --- The bounding rectangle gives what the whole surface gives --------------------

// The whole-surface form: save the surface, draw the text on white, take every
// changed byte of the page slice into the slices, put the surface back.
void WholeSurfaceReference(SURFOBJ* so, std::size_t sliceBytes, bool black, TestText& text, RECTL* opaque,
                           CLIPOBJ* clip, RECTL* extra) {
  // Treats the surface as five consecutive slices of sliceBytes each, starting at pvScan0, and
  // keeps their bytes before drawing.
  auto* bits = static_cast<std::uint8_t*>(so->pvScan0);
  const std::size_t total = 5 * sliceBytes;
  Bytes first(bits, bits + total);
  // All five slices are whitened, so after EngTextOut any page byte other than 255 marks a drawn
  // byte.
  std::fill_n(bits, total, 255);
  BRUSHOBJ fore = SolidBrush(black ? 0 : 0x00010101);
  BRUSHOBJ back = SolidBrush(0x00FF00);
  POINTL origin{0, 0};
  // When EngTextOut fails, the saved bytes go back unchanged.
  if (EngTextOut(so, text.str.get(), text.font.get(), clip, extra, opaque, &fore, &back, &origin, kCopyPen)) {
    const Bytes second(bits, bits + total);
    // Only the page slice range is scanned. Black text puts the drawn byte in slices 0 and 1 and
    // the old page byte in slice 2; overlay text puts the drawn byte only in slice 4, and the page
    // keeps its old byte.
    for (std::size_t i = 0; i < sliceBytes; ++i) {
      if (second[i] == 255) continue;
      if (black) {
        first[2 * sliceBytes + i] = first[i];
        first[sliceBytes + i] = second[i];
        first[i] = second[i];
      } else {
        first[4 * sliceBytes + i] = second[i];
      }
    }
  }
  // Leaves the surface as the expected result, which the caller reads before restoring the start
  // bytes.
  std::copy(first.begin(), first.end(), bits);
}

struct ReferenceCase {
  const char* name;
  bool black;
  POINTL pen;
  bool opaque;
  bool clip;
  bool underline;
};

class BoundingRectangle : public SurfaceTest, public ::testing::WithParamInterface<ReferenceCase> {};

TEST_P(BoundingRectangle, GivesTheBytesOfTheWholeSurfaceForm) {
  ReferenceCase c = GetParam();
  Open([](settings::DriverSettingsRecord& r) {
    r.devmode.front.printMode = 17;
    r.devmode.front.uvMode = 17;
    r.devmode.front.uvTextColor = 0x00010101;
  });
  device_->StartDoc();
  device_->StartPage();
  // A negative y places the baseline 14 rows below the band height, so the text runs past the page
  // slice's end.
  if (c.pen.y < 0) c.pen.y = Pdev().band.height + 14;  // the glyphs' top half on the page
  // A busy page and slices, so that every byte the text leaves alone shows.
  const std::size_t sliceBytes = SliceOf(Slice::PageSlice).size();
  auto* bits = static_cast<std::uint8_t*>(So()->pvScan0);
  // The pattern values run from 0 to 250 and never reach 255, so no untouched byte looks white.
  for (std::size_t i = 0; i < 5 * sliceBytes; ++i) bits[i] = static_cast<std::uint8_t>((i * 7) % 251);
  const Bytes start(bits, bits + 5 * sliceBytes);

  TestText text(u"Bounding 42", c.pen, gdi::GlyphDepth::Gray, -40);
  // The opaque rectangle spans 40 rows above and 12 below the baseline. The extra rectangles are a
  // two-row underline four rows below the baseline, ended by an all-zero rectangle.
  RECTL opaqueRect{c.pen.x - 4, c.pen.y - 40, c.pen.x + 150, c.pen.y + 12};
  RECTL extras[2] = {{c.pen.x, c.pen.y + 4, c.pen.x + 200, c.pen.y + 6}, {0, 0, 0, 0}};
  // The clip covers only part of the string, so some glyphs are cut.
  const gdi::ClipObject clip = gdi::ClipObject::Rect({c.pen.x + 20, c.pen.y - 30, c.pen.x + 90, c.pen.y + 8});
  RECTL* opaque = c.opaque ? &opaqueRect : nullptr;
  CLIPOBJ* co = c.clip ? clip.get() : nullptr;
  RECTL* extra = c.underline ? extras : nullptr;

  WholeSurfaceReference(So(), sliceBytes, c.black, text, opaque, co, extra);
  const Bytes expected(bits, bits + 5 * sliceBytes);
  // The reference must change something, or the comparison below would prove nothing; the start
  // bytes are then restored for the real call.
  ASSERT_NE(expected, start);
  std::copy(start.begin(), start.end(), bits);

  ASSERT_TRUE(Draw(So(), text, c.black ? 0 : 0x00010101, opaque, co, extra));
  const Bytes actual(bits, bits + 5 * sliceBytes);
  // Compares all five slices, reporting the first index where they differ.
  EXPECT_TRUE(actual == expected) << "first difference at byte "
                                  << (std::mismatch(actual.begin(), actual.end(), expected.begin()).first -
                                      actual.begin());
  device_->SendPage();
  device_->EndDoc();
}

INSTANTIATE_TEST_SUITE_P(Texts, BoundingRectangle,
                         ::testing::Values(ReferenceCase{"Plain", true, {40, 100}, false, false, false},
                                           ReferenceCase{"OpaqueClippedUnderlined", true, {40, 100}, true, true, true},
                                           // Runs past the page's bottom into the next slice.
                                           ReferenceCase{"AcrossThePageBottom", true, {500, -1}, true, false, true},
                                           ReferenceCase{"OverlayOpaque", false, {40, 200}, true, false, true}),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace zk::graphics::test
