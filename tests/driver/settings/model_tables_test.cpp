// Accessors over the model tables, the tray cards, and the print processor's
// capabilities value.
#include <gtest/gtest.h>

#include "platform/text/fixed_field.h"
#include "spoolstream/spool_record.h"
#include "driver/settings/model_tables.h"
#include "driver/settings/proc_caps.h"
#include "platform/win32/errors.h"
#include "platform/win32/last_error.h"
#include "settings_test_support.h"

namespace zk::settings {
namespace {

// The model has one row in each table, so each listed id finds index 0 and any other id, negative
// ones included, finds -1.
TEST(ModelTablesTest, RowsAndFinds) {
  EXPECT_EQ(GetPaperCount(), 1u);
  EXPECT_EQ(GetPaperId(0), 256u);
  EXPECT_EQ(FindPaperIndex(256), 0);
  EXPECT_EQ(FindPaperIndex(9), -1);
  EXPECT_EQ(FindPaperIndex(-256), -1);
  EXPECT_EQ(GetCardId(0), 256u);
  EXPECT_EQ(FindCardIndex(256), 0);
  EXPECT_EQ(FindCardIndex(255), -1);
  EXPECT_EQ(GetBinCount(), 1u);
  EXPECT_EQ(GetBinId(0), 14u);
  EXPECT_EQ(FindBinIndex(14), 0);
  EXPECT_EQ(FindBinIndex(15), -1);
  EXPECT_EQ(GetResolutionCount(), 1u);
  EXPECT_EQ(GetResolutionX(0), 300u);
  EXPECT_EQ(GetResolutionY(0), 300u);
  // 424 matches the whole part of the 300 by 300 diagonal, the square root of 180,000 being about
  // 424.3.
  EXPECT_EQ(GetResolutionDiagonal(0), 424u);
  EXPECT_EQ(GetMediaTypeCount(), 1u);
  EXPECT_EQ(GetMediaTypeId(0), 1u);
  EXPECT_EQ(FindMediaTypeIndex(1), 0);
  EXPECT_EQ(FindMediaTypeIndex(2), -1);
  EXPECT_EQ(GetMinExtent(), (Extent{560, 875}));
  EXPECT_EQ(GetMaxExtent(), (Extent{560, 875}));
  EXPECT_EQ(GetMaxCopies(), 999u);
  EXPECT_EQ(CapabilityNotSupported(), -1);
  const CardEntry& card = Model().cards[0];
  EXPECT_EQ(text::FieldText(std::span<const char16_t>(card.name.data(), card.name.size())), u"Standard");
  EXPECT_EQ(card.width300, 664u);
  EXPECT_EQ(card.length300, 1036u);
  // The standard card at 300 dpi is exactly one spooled plane.
  EXPECT_EQ(card.width300, spool::kPlaneRows);
  EXPECT_EQ(card.length300, spool::kPlaneRowBytes);
  EXPECT_EQ(Model().bins[0].iconId, 64026u);
  EXPECT_EQ(Model().resolutions[0].iconId, 64035u);
}

// An index past the table, even the largest size_t, answers the values of row 0 instead of
// failing.
TEST(ModelTablesTest, RowsOutOfRangeAnswerTheDefaultRow) {
  EXPECT_EQ(GetPaperId(1), 256u);
  EXPECT_EQ(GetBinId(1000), 14u);
  EXPECT_EQ(GetResolutionX(static_cast<std::size_t>(-1)), 300u);
  EXPECT_EQ(GetMediaTypeId(2), 1u);
  EXPECT_EQ(GetCardId(3), 256u);
}

// A five-character buffer takes four characters of "Standard" and a terminator in its last slot,
// so the name is cut rather than overrunning the buffer.
TEST(ModelTablesTest, NamesAreCutToTheBufferAndTerminated) {
  std::array<char16_t, 5> small{};
  small.fill(u'x');
  GetPaperName(0, small);
  EXPECT_EQ(text::FieldText(small), u"Stan");
  EXPECT_EQ(small[4], u'\0');

  std::array<char16_t, 24> bin{};
  GetBinName(0, bin);
  EXPECT_EQ(text::FieldText(bin), u"Card Tray");
  std::array<char16_t, 64> media{};
  GetMediaTypeName(0, media);
  EXPECT_EQ(text::FieldText(media), u"PVC");
  GetPaperName(0, std::span<char16_t>());  // an empty buffer is left alone
}

// Names are laid out in 64-character slots, each zero-padded after its text; 127 characters hold
// one slot and 63 hold none, so only whole slots are written and the count returned is the number
// of slots.
TEST(ModelTablesTest, CopyPaperNamesWritesWholeEntriesOnly) {
  std::vector<char16_t> buffer(127, u'x');
  EXPECT_EQ(CopyPaperNames(buffer), 1u);
  EXPECT_EQ(text::FieldText(std::span<const char16_t>(buffer).first(64)), u"Standard");
  EXPECT_TRUE(std::all_of(buffer.begin() + 8, buffer.begin() + 64, [](char16_t c) { return c == u'\0'; }));
  EXPECT_EQ(buffer[64], u'x') << "past the entries nothing is written";
  std::vector<char16_t> tooSmall(63, u'x');
  EXPECT_EQ(CopyPaperNames(tooSmall), 0u);
}

// The extent comes from the record's custom width and length, 100 by 200, not from the table's 560
// by 875.
TEST(ModelTablesTest, PaperExtentUsesTheRecordsCustomSize) {
  auto record = test::DefaultRecord();
  record->devmode.options.customWidth = 100;
  record->devmode.options.customLength = 200;
  EXPECT_EQ(GetPaperExtent(*record, 0), (Extent{100, 200}));
}

// Selector 0 differs by feature: not offered for N-up, by the driver for copies; every other
// selector tried, up to 0xFFFFFFFF, answers by the print processor.
TEST(ModelTablesTest, FeatureValuesAndUnknownSelectors) {
  EXPECT_EQ(FeatureValue(Feature::kNup, 0), kFeatureNotOffered);
  EXPECT_EQ(FeatureValue(Feature::kNup, 1), kFeatureByPrintProcessor);
  EXPECT_EQ(FeatureValue(Feature::kCopies, 0), kFeatureByDriver);
  EXPECT_EQ(FeatureValue(Feature::kCopies, 1), kFeatureByPrintProcessor);
  EXPECT_EQ(FeatureValue(Feature::kCollate, 2), kFeatureByPrintProcessor);
  EXPECT_EQ(FeatureValue(Feature::kCopies, 0xFFFFFFFF), kFeatureByPrintProcessor);
}

// Only landscapeDirection 1 turns the angle to 270; the default record and the value 2 both give
// 90.
TEST(ModelTablesTest, LandscapeAngle) {
  auto record = test::DefaultRecord();
  EXPECT_EQ(GetLandscapeAngle(*record), 90u);
  record->devmode.options.landscapeDirection = 1;
  EXPECT_EQ(GetLandscapeAngle(*record), 270u);
  record->devmode.options.landscapeDirection = 2;
  EXPECT_EQ(GetLandscapeAngle(*record), 90u);
}

// The default record yields one card, written as one 64-character slot that leaves the next
// character untouched; asking for card 1 names it, card 2 is refused.
TEST(TrayCardsTest, CountsDistinctRowsTrayTwoFirst) {
  auto record = test::DefaultRecord();
  EXPECT_EQ(CountTrayCards(*record), 1u);
  std::vector<char16_t> names(200, u'x');
  EXPECT_EQ(CopyTrayCardNames(*record, names), 1u);
  EXPECT_EQ(text::FieldText(std::span<const char16_t>(names).first(64)), u"Standard");
  EXPECT_EQ(names[64], u'x');

  std::array<char16_t, 64> name{};
  EXPECT_TRUE(GetTrayCardName(*record, 1, name));
  EXPECT_EQ(text::FieldText(name), u"Standard");
  EXPECT_FALSE(GetTrayCardName(*record, 2, name));

  // A row the table lacks names nothing, and never reads past the table.
  record->privateData.tray2PaperRow = 7;
  record->privateData.tray1PaperRow = 8;
  EXPECT_EQ(CountTrayCards(*record), 0u);
  EXPECT_EQ(CopyTrayCardNames(*record, names), 0u);
  // Index 0 still answers the table's first name even when both tray rows are out of range.
  EXPECT_TRUE(GetTrayCardName(*record, 0, name));
  EXPECT_EQ(text::FieldText(name), u"Standard");
}

// Clearing the last error first shows that the call itself sets ERROR_NOT_SUPPORTED alongside
// returning FALSE.
TEST(ColorProfileTest, NotSupported) {
  SetLastError(ERROR_SUCCESS);
  EXPECT_EQ(ColorProfileNotSupported(), FALSE);
  EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);
}

// Builds a 16-byte capabilities value of four 32-bit fields: level at offset 0, N-up bits at 4,
// page order at 8, copies at 12.
std::vector<std::uint8_t> Caps(DWORD level, DWORD nup, DWORD pageOrder, DWORD copies) {
  std::vector<std::uint8_t> bytes(16);
  test::PutU32(bytes, 0, level);
  test::PutU32(bytes, 4, nup);
  test::PutU32(bytes, 8, pageOrder);
  test::PutU32(bytes, 12, copies);
  return bytes;
}

// Each set N-up bit gives one more than its index as pages per sheet: 0x8000000B has bits 0, 1, 3
// and 31, giving 1, 2, 4 and 32. OffersNup matches only those values, so 3 and 0 are refused, and
// a page order of 3 sets booklet to 1.
TEST(PrintProcessorCapsTest, NupBitsBecomePagesPerSheet) {
  const auto caps = DecodePrintProcessorCaps(Caps(1, 0x8000000B, 0x3, 999));
  ASSERT_TRUE(caps);
  EXPECT_EQ(caps->nupCount, 4u);
  EXPECT_EQ(caps->nupValues[0], 1u);
  EXPECT_EQ(caps->nupValues[1], 2u);
  EXPECT_EQ(caps->nupValues[2], 4u);
  EXPECT_EQ(caps->nupValues[3], 32u);
  EXPECT_TRUE(caps->OffersNup(4));
  EXPECT_FALSE(caps->OffersNup(3));
  EXPECT_FALSE(caps->OffersNup(0));
  EXPECT_EQ(caps->pageOrderFlags, 3u);
  EXPECT_EQ(caps->booklet, 1u);
  EXPECT_EQ(caps->copies, 999u);
}

TEST(PrintProcessorCapsTest, OtherLevelsAndShortValuesAreRefused) {
  // Only level 1 is decoded, and a value one byte short of the four fields is refused as well.
  EXPECT_FALSE(DecodePrintProcessorCaps(Caps(2, 1, 0, 1)));
  auto bytes = Caps(1, 1, 0, 1);
  bytes.resize(15);
  EXPECT_FALSE(DecodePrintProcessorCaps(bytes));
}

}  // namespace
}  // namespace zk::settings
