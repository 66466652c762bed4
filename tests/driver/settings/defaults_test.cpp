// The default record, pinned field by field and byte by byte, and the public
// part rebuilt from the private one.
#include <gtest/gtest.h>

#include "driver/settings/defaults.h"
#include "driver/settings/devmode_codec.h"
#include "platform/text/fixed_field.h"
#include "platform/digest/fnv1a.h"
#include "settings_test_support.h"

namespace zk::settings {
namespace {

using test::DefaultRecord;

// The value is widened to int64 so that signed fields such as lutIndex (-1) and wide unsigned ones
// share one table.
struct DefaultCase {
  const char* name;
  std::int64_t (*get)(const DriverSettingsRecord&);
  std::int64_t expected;
};

// Turns a field path into a case: the path stringised for the failure message, and a lambda that
// reads that field from the record.
#define DEFAULT(expr, value) \
  DefaultCase { #expr, [](const DriverSettingsRecord& r) -> std::int64_t { return r.expr; }, value }

// Every default that is not zero.
const DefaultCase kNonZeroDefaults[] = {
    DEFAULT(devmode.pub.dmSpecVersion, 0x0401),
    DEFAULT(devmode.pub.dmDriverVersion, 0x0500),
    DEFAULT(devmode.pub.dmSize, 220),
    DEFAULT(devmode.pub.dmDriverExtra, 23064),
    DEFAULT(devmode.pub.dmFields, 0x0200AF4F),  // the ten fields, DM_NUP and DM_COLLATE
    DEFAULT(devmode.pub.dmOrientation, 2),
    DEFAULT(devmode.pub.dmPaperSize, 256),
    DEFAULT(devmode.pub.dmPaperLength, 875),
    DEFAULT(devmode.pub.dmPaperWidth, 560),
    DEFAULT(devmode.pub.dmScale, 100),
    DEFAULT(devmode.pub.dmCopies, 1),
    DEFAULT(devmode.pub.dmDefaultSource, 14),
    DEFAULT(devmode.pub.dmPrintQuality, 300),
    DEFAULT(devmode.pub.dmColor, 2),
    DEFAULT(devmode.pub.dmDuplex, 1),
    DEFAULT(devmode.pub.dmYResolution, 300),
    DEFAULT(devmode.pub.dmTTOption, 1),
    DEFAULT(devmode.pub.dmNup, 1),
    DEFAULT(devmode.pub.dmMediaType, 1),
    DEFAULT(devmode.job.copies, 1),
    DEFAULT(devmode.job.orientation, 2),
    DEFAULT(devmode.job.cardId, 256),
    DEFAULT(devmode.job.sideMode, 16),
    DEFAULT(devmode.job.fixedPageSize, 1),
    DEFAULT(devmode.job.areaRectLimit, 8),
    DEFAULT(devmode.front.printMode, 3),
    DEFAULT(devmode.front.resinKUse, 17),
    DEFAULT(devmode.front.uvMode, 16),
    DEFAULT(devmode.front.uvTextColor, 0x00010101),
    DEFAULT(devmode.front.macAddressPosition, 1),
    DEFAULT(devmode.back.printMode, 3),
    DEFAULT(devmode.back.resinKUse, 17),
    DEFAULT(devmode.back.uvMode, 16),
    DEFAULT(devmode.back.uvTextColor, 0x00010101),
    DEFAULT(devmode.back.macAddressPosition, 1),
    DEFAULT(devmode.area.levelA0, 80),
    DEFAULT(devmode.area.levelA1[0], 225),
    DEFAULT(devmode.area.levelA1[1], 160),
    DEFAULT(devmode.area.levelA1[2], 160),
    DEFAULT(devmode.color.gamma[0], 10),
    DEFAULT(devmode.color.gamma[1], 10),
    DEFAULT(devmode.color.gamma[2], 10),
    DEFAULT(devmode.lut.lutIndex, -1),
    DEFAULT(devmode.dither.ditherMode, 1),
    DEFAULT(devmode.dither.ditherAdjust[0], 20),
    DEFAULT(devmode.dither.ditherAdjust[1], 20),
    DEFAULT(devmode.dither.ditherAdjust[2], 20),
    DEFAULT(devmode.overlay.uvFilmPanels, 1),
    DEFAULT(devmode.printerSettings.reserved23108, 255),
    DEFAULT(devmode.printerSettings.kLevel, 255),
    DEFAULT(devmode.printerSettings.sp1Level, 255),
    DEFAULT(devmode.printerSettings.sp2Level, 255),
    DEFAULT(devmode.printerSettings.reserved23112, 255),
    DEFAULT(devmode.printerSettings.kFine, 255),
    DEFAULT(devmode.printerSettings.reserved23114, 255),
    DEFAULT(devmode.printerSettings.coolTime, 255),
    DEFAULT(devmode.printerSettings.mgPrint, 255),
    DEFAULT(devmode.printerSettings.reserved23117, 255),
    DEFAULT(devmode.printerSettings.rtTemp, 255),
    DEFAULT(devmode.printerSettings.rtSpeedA, 255),
    DEFAULT(devmode.printerSettings.rtSpeedB, 255),
    DEFAULT(devmode.printerSettings.cdTemp, 255),
    DEFAULT(devmode.printerSettings.cdSpeed, 255),
    DEFAULT(devmode.printerSettings.reserved23123[0], 255),
    DEFAULT(devmode.printerSettings.reserved23123[1], 255),
    DEFAULT(devmode.printerSettings.reserved23123[2], 255),
    DEFAULT(devmode.printerSettings.reserved23132, 255),
    DEFAULT(devmode.printerSettings.coercivity, 255),
    DEFAULT(devmode.printerSettings.reserved23135, 1),
    DEFAULT(devmode.printerSettings.inlineType, 1),
    DEFAULT(devmode.printerSettings.laminateMode, 255),
    DEFAULT(devmode.printerSettings.posiA, 255),
    DEFAULT(devmode.printerSettings.posiB, 255),
    DEFAULT(devmode.printerSettings.tempA, 255),
    DEFAULT(devmode.printerSettings.tempB, 255),
    DEFAULT(devmode.printerSettings.speedA, 255),
    DEFAULT(devmode.printerSettings.speedB, 255),
    DEFAULT(devmode.printerSettings.fanA, 255),
    DEFAULT(devmode.printerSettings.fanB, 255),
    DEFAULT(devmode.printerSettings.timeA, 255),
    DEFAULT(devmode.printerSettings.timeB, 255),
    DEFAULT(devmode.options.paperId, 256),
    DEFAULT(devmode.options.mediaTypeId, 1),
    DEFAULT(devmode.options.sourceId, 14),
    DEFAULT(devmode.options.orientation, 2),
    DEFAULT(devmode.options.copies, 1),
    DEFAULT(devmode.options.customWidth, 560),
    DEFAULT(devmode.options.customLength, 875),
    DEFAULT(devmode.options.colorMode, 3),
    DEFAULT(devmode.options.halftoneIndex, 1),
    DEFAULT(devmode.options.secondHalftoneIndex, 1),
    DEFAULT(devmode.options.colorAdjustment.caSize, 24),
    DEFAULT(devmode.options.colorAdjustment.caRedGamma, 10000),
    DEFAULT(devmode.options.colorAdjustment.caGreenGamma, 10000),
    DEFAULT(devmode.options.colorAdjustment.caBlueGamma, 10000),
    DEFAULT(devmode.options.colorAdjustment.caReferenceWhite, 10000),
    DEFAULT(devmode.options.optionWord1, 1),
    DEFAULT(devmode.options.optionWord3, 1),
    DEFAULT(devmode.options.optionWord4, 1),
    DEFAULT(privateData.devHtInfo.HTFlags, 2),
    DEFAULT(privateData.devHtInfo.HTPatternSize, 7),
    DEFAULT(privateData.devHtInfo.ColorInfo.Red.x, 6810),
    DEFAULT(privateData.devHtInfo.ColorInfo.Red.y, 3050),
    DEFAULT(privateData.devHtInfo.ColorInfo.Green.x, 2260),
    DEFAULT(privateData.devHtInfo.ColorInfo.Green.y, 6550),
    DEFAULT(privateData.devHtInfo.ColorInfo.Blue.x, 1810),
    DEFAULT(privateData.devHtInfo.ColorInfo.Blue.y, 500),
    DEFAULT(privateData.devHtInfo.ColorInfo.Cyan.x, 2000),
    DEFAULT(privateData.devHtInfo.ColorInfo.Cyan.y, 2450),
    DEFAULT(privateData.devHtInfo.ColorInfo.Cyan.Y, 65534),
    DEFAULT(privateData.devHtInfo.ColorInfo.Magenta.x, 5210),
    DEFAULT(privateData.devHtInfo.ColorInfo.Magenta.y, 2100),
    DEFAULT(privateData.devHtInfo.ColorInfo.Yellow.x, 4750),
    DEFAULT(privateData.devHtInfo.ColorInfo.Yellow.y, 5100),
    DEFAULT(privateData.devHtInfo.ColorInfo.AlignmentWhite.x, 3324),
    DEFAULT(privateData.devHtInfo.ColorInfo.AlignmentWhite.y, 3474),
    DEFAULT(privateData.devHtInfo.ColorInfo.AlignmentWhite.Y, 10000),
    DEFAULT(privateData.devHtInfo.ColorInfo.RedGamma, 10000),
    DEFAULT(privateData.devHtInfo.ColorInfo.GreenGamma, 10000),
    DEFAULT(privateData.devHtInfo.ColorInfo.BlueGamma, 10000),
    DEFAULT(privateData.devHtInfo.ColorInfo.MagentaInCyanDye, 1422),
    DEFAULT(privateData.devHtInfo.ColorInfo.YellowInCyanDye, 952),
    DEFAULT(privateData.devHtInfo.ColorInfo.CyanInMagentaDye, 787),
    DEFAULT(privateData.devHtInfo.ColorInfo.YellowInMagentaDye, 495),
    DEFAULT(privateData.devHtInfo.ColorInfo.CyanInYellowDye, 324),
    DEFAULT(privateData.devHtInfo.ColorInfo.MagentaInYellowDye, 248),
    DEFAULT(privateData.featureSelectors.nup, 1),
    DEFAULT(privateData.featureSelectors.pageOrder, 1),
    DEFAULT(privateData.featureSelectors.collate, 1),
    DEFAULT(privateData.featureSelectors.copies, 1),
};
#undef DEFAULT

TEST(DefaultSettingsTest, EveryNonZeroDefaultHasItsValue) {
  const auto record = DefaultRecord();
  // Only the non-zero defaults are listed; the byte digests below are what pin every zero field.
  for (const DefaultCase& c : kNonZeroDefaults) {
    EXPECT_EQ(c.get(*record), c.expected) << c.name;
  }
  // Every print-area rectangle starts with ink and side -1, and the print-area tests show an ink
  // of -1 being cleared as SP-Ink2. rectValid is absent from the non-zero list, so every rectangle
  // starts invalid.
  for (std::size_t i = 0; i < kPrintAreaRects; ++i) {
    EXPECT_EQ(record->devmode.area.rects[i].rectInk, -1) << "rect " << i;
    EXPECT_EQ(record->devmode.area.rects[i].rectSide, -1) << "rect " << i;
  }
  EXPECT_EQ(text::FieldText(record->devmode.pub.dmFormName), u"Standard");
  EXPECT_EQ(record->devmode.signature, 0u) << "only a complete record carries the signature";
}

// Committed digests of the default bytes (no printer name): any change to a
// default, a reserved byte or an offset shows here.
TEST(DefaultSettingsTest, DefaultBytesMatchTheirCommittedDigests) {
  const auto record = DefaultRecord();
  // Each half is digested on its own, so a failure tells which encoding changed.
  EXPECT_EQ(digest::Fnv1a64(EncodePrivateDevmode(record->devmode)), 0xf56c4752f7734576ull);
  EXPECT_EQ(digest::Fnv1a64(EncodePrinterPrivateData(record->privateData)), 0x688c5c8fe7d8a34eull);
}

TEST(DefaultSettingsTest, RebuildingOverAnEditedRecordRestoresEveryByte) {
  auto record = DefaultRecord();
  // The expected bytes are taken before the edits, from a record whose signature is 0.
  const auto expected = EncodeDriverSettingsRecord(*record);
  record->devmode.front.reserved24[100] = 7;
  record->devmode.lut.lutPaths[3][9] = u'x';
  record->devmode.printerSettings.reserved23155 = 9;
  record->privateData.reserved132 = 5;
  record->devmode.signature = kDevmodeSignature;
  // The edits touch reserved bytes, a LUT path, a private reserved field and the signature.
  // Rebuilding with no printer name must restore all of them, so it rewrites the whole record
  // rather than only the named defaults.
  BuildDefaultSettings(*record, std::nullopt);
  EXPECT_EQ(EncodeDriverSettingsRecord(*record), expected);
}

TEST(FillPublicDevmodeTest, DeviceNameKeepsTheServerPartAndDropsTheSuffix) {
  // The server prefix stays, and everything from the comma on is dropped.
  const auto record = DefaultRecord(u"\\\\host\\Card Printer,LocalsplOnly");
  EXPECT_EQ(text::FieldText(record->devmode.pub.dmDeviceName), u"\\\\host\\Card Printer");
}

TEST(FillPublicDevmodeTest, DeviceNameIsCutAtThirtyOneCharacters) {
  // dmDeviceName holds 32 units: 31 characters and the closing NUL.
  const std::u16string longName(40, u'N');
  const auto record = DefaultRecord(longName);
  EXPECT_EQ(text::FieldText(record->devmode.pub.dmDeviceName), longName.substr(0, 31));
  EXPECT_EQ(record->devmode.pub.dmDeviceName[31], u'\0');
}

TEST(FillPublicDevmodeTest, DeviceNameCutNeverLeavesHalfASurrogatePair) {
  // A pair at units 30 and 31 does not fit the 31 units before the NUL.
  const std::u16string longName = std::u16string(30, u'N') + u"\U0001F5A8" + u"Tail";
  const auto record = DefaultRecord(longName);
  // Units 0..29 are kept, and unit 30, which would hold the lone high surrogate, becomes the NUL.
  EXPECT_EQ(text::FieldText(record->devmode.pub.dmDeviceName), longName.substr(0, 30));
  EXPECT_EQ(record->devmode.pub.dmDeviceName[30], u'\0');
}

TEST(FillPublicDevmodeTest, SelectorsNotOfferingNupOrCollateClearTheirFlags) {
  auto record = DefaultRecord();
  record->privateData.featureSelectors.nup = 0;
  record->privateData.featureSelectors.collate = 0;
  record->devmode.options.collate = 1;
  // With both selectors 0, dmFields drops to kPublicFields, dmNup is forced to one-up, and
  // dmCollate is 0 although options.collate is 1.
  FillPublicDevmode(*record, std::nullopt);
  const PublicDevmode& p = record->devmode.pub;
  EXPECT_EQ(p.dmFields, kPublicFields);
  EXPECT_EQ(p.dmNup, DMNUP_ONEUP);
  EXPECT_EQ(p.dmCollate, 0);

  record->privateData.featureSelectors.collate = 1;
  // Turning the collate selector back on takes dmCollate from options.collate again and sets
  // DM_COLLATE.
  FillPublicDevmode(*record, std::nullopt);
  EXPECT_EQ(record->devmode.pub.dmCollate, 1);
  EXPECT_TRUE(record->devmode.pub.dmFields & DM_COLLATE);
}

// Indices from a stored record that the tables do not have fall back to the
// default row instead of reading past the tables.
TEST(FillPublicDevmodeTest, OutOfRangeIndicesUseTheDefaultRows) {
  auto record = DefaultRecord();
  record->devmode.options.paperId = 9;
  record->devmode.options.resolutionIndex = 0x7FFFFFFF;
  record->privateData.featureSelectors.nup = 1000;
  record->privateData.featureSelectors.collate = 0xFFFFFFFF;
  // A paperId of 9 is copied to dmPaperSize, but the form name and size come from the default row,
  // and the huge resolution index gives 300 dpi. Non-zero selectors of 1000 and 0xFFFFFFFF still
  // keep DM_NUP and DM_COLLATE in dmFields.
  FillPublicDevmode(*record, std::nullopt);
  const PublicDevmode& p = record->devmode.pub;
  EXPECT_EQ(p.dmPaperSize, 9);
  EXPECT_EQ(text::FieldText(p.dmFormName), u"Standard");
  EXPECT_EQ(p.dmPaperWidth, 560);
  EXPECT_EQ(p.dmPaperLength, 875);
  EXPECT_EQ(p.dmPrintQuality, 300);
  EXPECT_EQ(p.dmYResolution, 300);
  EXPECT_EQ(p.dmFields, 0x0200AF4Fu);
}

TEST(FillPublicDevmodeTest, CustomSizeComesFromTheRecord) {
  auto record = DefaultRecord();
  record->devmode.options.customWidth = 500;
  record->devmode.options.customLength = 800;
  // The custom width and length in the options take over the paper width and length.
  FillPublicDevmode(*record, std::nullopt);
  EXPECT_EQ(record->devmode.pub.dmPaperWidth, 500);
  EXPECT_EQ(record->devmode.pub.dmPaperLength, 800);
}

TEST(BuildOptionTest, AnswersPerOption) {
  // Among the options tried, only 2 to 4 answer 1; the driver version matches the dmDriverVersion
  // default.
  const std::pair<int, LONG> cases[] = {{0, -1}, {1, -1}, {2, 1}, {3, 1}, {4, 1}, {5, -1}, {-3, -1}};
  for (const auto& [option, answer] : cases) EXPECT_EQ(GetBuildOption(option), answer) << "option " << option;
  EXPECT_EQ(GetDriverVersion(), 0x0500u);
}

TEST(HalftoneIndexTest, AnIndexOutsideZeroToThreeUsesTheDefault) {
  // 0 to 3 pass through unchanged; anything else, even 0xFFFFFFFF, falls back to 1, the default
  // halftoneIndex.
  EXPECT_EQ(UsableHalftoneIndex(0), 0u);
  EXPECT_EQ(UsableHalftoneIndex(3), 3u);
  EXPECT_EQ(UsableHalftoneIndex(4), 1u);
  EXPECT_EQ(UsableHalftoneIndex(0xFFFFFFFF), 1u);
}

TEST(LutSelectionTest, AnIndexOutsideTheTableSelectsNothing) {
  LutSettings lut;
  // Valid indices run from 0 to 15; the default -1, 16 and the lowest LONG select no entry.
  const std::pair<LONG, std::optional<std::size_t>> cases[] = {
      {-1, std::nullopt}, {0, 0}, {15, 15}, {16, std::nullopt}, {-2147483647 - 1, std::nullopt}};
  for (const auto& [index, selected] : cases) {
    lut.lutIndex = index;
    EXPECT_EQ(SelectedLutEntry(lut), selected) << "index " << index;
  }
}

}  // namespace
}  // namespace zk::settings
