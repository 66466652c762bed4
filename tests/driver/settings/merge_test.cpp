// Merging a caller's device mode into the printer's settings.
#include <gtest/gtest.h>

#include "platform/text/fixed_field.h"
#include "driver/settings/header_check.h"
#include "driver/settings/merge.h"
#include "driver/settings/model_tables.h"
#include "driver/settings/windows_version.h"
#include "settings_test_support.h"

namespace zk::settings {
namespace {

using test::OwnDevmodeBytes;
using test::PutI16;
using test::PutU32;

// The printer every merge below works for. EditedOwnRecord and DefaultRecord name it, so own
// records match it.
constexpr std::u16string_view kMergePrinter = u"Card Printer";
// The pre-Vista version code. kWindows7 is the later one, and the tests show the device name is
// compared only at the earlier.
constexpr int kMergeXp = 104;
constexpr int kWindows7 = 205;

// SetUp builds printer_ anew. Several tests call it again inside a loop or between steps to reset
// the printer's settings.
class MergeTest : public ::testing::Test {
 protected:
  // The printer's settings, distinguishable from the defaults.
  void SetUp() override {
    // Each value set here differs from what the inputs carry, so a merged value and a kept one can
    // be told apart. customWidth 500 by customLength 800 serve the custom-size checks, and
    // sourceId 99 and mediaTypeId 7 serve source and media.
    printer_ = test::DefaultRecord(kMergePrinter);
    printer_->devmode.signature = kDevmodeSignature;
    printer_->devmode.front.printMode = 19;
    printer_->devmode.options.customWidth = 500;
    printer_->devmode.options.customLength = 800;
    printer_->devmode.options.resolutionIndex = 3;  // not a row: a plain match must repair it
    printer_->devmode.options.mediaTypeId = 7;
    printer_->devmode.options.sourceId = 99;
  }

  // bits are the header mismatch bits, taken as given, normally from DevmodeMismatchBits. Passing
  // 0 treats the input as this driver's own record. caps defaults to an empty reader.
  void Merge(const std::vector<std::uint8_t>& in, DWORD bits, bool takeCopiesAlways = false,
             const ProcCapsReader& caps = {}) {
    MergeDevmode(*printer_, in, kMergePrinter, takeCopiesAlways, bits, caps);
  }

  // This driver's record for the printer with its private settings all changed.
  std::unique_ptr<DriverSettingsRecord> EditedOwnRecord() {
    // The caller's record: every private group is changed, including reserved bytes, so each test
    // can check which of them a merge takes.
    auto r = test::DefaultRecord(kMergePrinter);
    auto& d = r->devmode;
    d.job.cardId = 300;
    d.job.reserved232 = 5;
    d.job.sideMode = 32;
    d.job.cardFlags = 0x13;
    d.job.magneticOption = 17;
    d.job.icOption = 49;
    d.job.jobHeaderByte = 0x44;
    d.job.fixedPageSize = 0;
    d.job.jobFailed = 1;
    d.job.areaRectLimit = 3;
    // Both sides get the same edits, then back.printMode becomes 2 so the two sides can be told
    // apart.
    for (SideSettings* side : {&d.front, &d.back}) {
      side->printMode = 18;
      side->resinKUse = 64;
      side->rotate180 = 1;
      side->securityErase = 1;
      side->securityEraseValue = 77;
      side->uvMode = 19;
      side->uvTextColor = 0x00123456;
      side->macAddressPosition = 2;
      side->noPrintColor = 0x00FFFFFF;
      side->reserved24[0] = 0xEE;
    }
    d.back.printMode = 2;
    d.area.areaEnabled = 1;
    // The values follow the layout order: rectValid, x, y, width, height, rectInk, rectSide.
    d.area.rects[2] = {1, 10, 20, 30, 40, 1, 2};
    d.color.colorEnabled = 1;
    d.color.brightness = -50;
    d.lut.lutEnabled = 1;
    d.lut.lutIndex = 4;
    d.lut.lutNames[4][0] = u'L';
    d.dither.ditherAdjust = {10, 10, 10};
    d.overlay.uvFilmPanels = 3;
    d.overlay.entries[1].overlayUsed = 1;
    d.printerSettings.failedOverlayIndex = 6;
    d.printerSettings.printerSettingsEnabled = 1;
    d.printerSettings.kLevel = 12;
    d.printerSettings.reserved23108 = 0;
    d.printerSettings.timeB = 3;
    d.printerSettings.reserved23155 = 0x55;
    d.options.colorMode = 2;
    d.options.optionWord2 = 1;
    d.options.optionWord3 = 2;
    d.options.optionWord5 = 5;
    d.options.optionWord6 = 1;
    d.options.optionWord7 = 3;
    d.options.optionWord8 = 1;
    d.options.halftoneIndex = 3;
    d.options.secondHalftoneIndex = 2;
    d.options.landscapeDirection = 1;
    d.options.colorAdjustment.caContrast = 40;
    r->privateData.tray1PaperRow = 9;
    // Rebuilds the public part from the edited settings and names this printer, so the header
    // check reports no mismatch.
    FillPublicDevmode(*r, kMergePrinter);
    return r;
  }

  std::unique_ptr<DriverSettingsRecord> printer_;
};

TEST_F(MergeTest, PlainApplicationDevmodeSetsPortrait) {
  auto in = test::ForeignDevmode(220, 0, DM_ORIENTATION);
  PutI16(in, dm::kOrientation, 1);
  // A 220-byte public-only device mode matches on spec version and size. Its driver version, zero
  // private bytes and missing signature each set a bit.
  const DWORD bits = DevmodeMismatchBits(in, kMergePrinter);
  EXPECT_EQ(bits, DevmodeMismatchBit::kDriverVersion | DevmodeMismatchBit::kDriverExtra | DevmodeMismatchBit::kSignature);
  Merge(in, bits);
  EXPECT_EQ(printer_->devmode.options.orientation, 1u);
  // Orientation 1 lands in three places: the driver option, the job setting and the public field.
  EXPECT_EQ(printer_->devmode.job.orientation, 1u);
  EXPECT_EQ(printer_->devmode.pub.dmOrientation, 1);
  EXPECT_EQ(printer_->devmode.front.printMode, 19) << "private part stays the printer's";
}

struct IgnoredValue {
  const char* name;
  DWORD field;
  std::size_t offset;
  std::int32_t value;
  bool dword;
};

TEST_F(MergeTest, PublicValuesOutsideTheirTablesOrRangesAreIgnored) {
  // Each case sets one public field, flagged in dmFields, to a value just outside what is
  // accepted, and the whole DriverOptions block must come through unchanged. Compare the next
  // test: copies 999, bin 14 and media 1 are taken, where 1000, 15 and 2 are refused.
  const IgnoredValue cases[] = {
      {"orientation 3", DM_ORIENTATION, dm::kOrientation, 3, false},
      {"orientation 0", DM_ORIENTATION, dm::kOrientation, 0, false},
      {"paper 9", DM_PAPERSIZE, dm::kPaperSize, 9, false},
      {"copies 0", DM_COPIES, dm::kCopies, 0, false},
      {"copies 1000", DM_COPIES, dm::kCopies, 1000, false},
      {"copies -1", DM_COPIES, dm::kCopies, -1, false},
      {"bin 15", DM_DEFAULTSOURCE, dm::kDefaultSource, 15, false},
      {"media 2", DM_MEDIATYPE, dm::kMediaType, 2, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    const DriverOptions before = printer_->devmode.options;
    auto in = test::ForeignDevmode(220, 0, c.field);
    // dmMediaType is 32 bits wide and the others 16, so the writer follows the dword flag; -1 is
    // written as 0xFFFF.
    if (c.dword) {
      PutU32(in, c.offset, static_cast<std::uint32_t>(c.value));
    } else {
      PutI16(in, c.offset, static_cast<std::int16_t>(c.value));
    }
    Merge(in, DevmodeMismatchBits(in, kMergePrinter));
    EXPECT_EQ(printer_->devmode.options, before);
  }
}

TEST_F(MergeTest, PublicValuesWithinTheirTablesAreTaken) {
  auto in = test::ForeignDevmode(220, 0, DM_COPIES | DM_DEFAULTSOURCE | DM_MEDIATYPE | DM_COLLATE);
  PutI16(in, dm::kCopies, 999);
  PutI16(in, dm::kDefaultSource, 14);
  PutU32(in, dm::kMediaType, 1);
  PutI16(in, dm::kCollate, 1);
  Merge(in, DevmodeMismatchBits(in, kMergePrinter));
  const DriverOptions& o = printer_->devmode.options;
  EXPECT_EQ(o.copies, 999u);
  // Copies land in both the driver options and the job settings.
  EXPECT_EQ(printer_->devmode.job.copies, 999u);
  EXPECT_EQ(o.sourceId, 14u);
  EXPECT_EQ(o.mediaTypeId, 1u);
  EXPECT_EQ(o.collate, 1u);
}

TEST_F(MergeTest, CopiesWithoutTheirFlagNeedTakeCopiesAlways) {
  auto in = test::ForeignDevmode(220, 0, 0);
  PutI16(in, dm::kCopies, 5);
  // With dmFields 0 the copies field is ignored and the printer's 1 stays. takeCopiesAlways reads
  // it regardless of the flag.
  Merge(in, DevmodeMismatchBits(in, kMergePrinter));
  EXPECT_EQ(printer_->devmode.options.copies, 1u);
  Merge(in, DevmodeMismatchBits(in, kMergePrinter), /*takeCopiesAlways=*/true);
  EXPECT_EQ(printer_->devmode.options.copies, 5u);
}

struct CustomSizeCase {
  std::int16_t width;
  std::int16_t length;
  bool taken;
};

TEST_F(MergeTest, CustomSizeIsTakenOnlyWithinTheExtents) {
  // 560 by 875 is accepted. A width one below, a length one above, or a negative width keeps the
  // printer's 500 by 800.
  const CustomSizeCase cases[] = {{560, 875, true}, {559, 875, false}, {560, 876, false}, {-560, 875, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.length);
    SetUp();
    auto in = test::ForeignDevmode(220, 0, DM_PAPERSIZE);  // DM_PAPERWIDTH/LENGTH are not needed
    PutI16(in, dm::kPaperSize, 256);
    PutI16(in, dm::kPaperWidth, c.width);
    PutI16(in, dm::kPaperLength, c.length);
    Merge(in, DevmodeMismatchBits(in, kMergePrinter));
    const DriverOptions& o = printer_->devmode.options;
    // Paper id 256 is taken in every case; only the extents depend on the range check, and
    // dmPaperWidth follows the option.
    EXPECT_EQ(o.paperId, 256u);
    EXPECT_EQ(o.customWidth, c.taken ? 560u : 500u);
    EXPECT_EQ(o.customLength, c.taken ? 875u : 800u);
    EXPECT_EQ(printer_->devmode.pub.dmPaperWidth, c.taken ? 560 : 500);
  }
}

TEST_F(MergeTest, ResolutionPairSelectsItsRow) {
  auto in = test::ForeignDevmode(220, 0, DM_YRESOLUTION);
  // dmPrintQuality carries the x resolution and dmYResolution the y, with only DM_YRESOLUTION
  // flagged. 300 by 300 selects row 0, replacing the stored 3.
  PutI16(in, dm::kPrintQuality, 300);
  PutI16(in, dm::kYResolution, 300);
  Merge(in, DevmodeMismatchBits(in, kMergePrinter));
  EXPECT_EQ(printer_->devmode.options.resolutionIndex, 0u);

  SetUp();
  PutI16(in, dm::kYResolution, 600);
  Merge(in, DevmodeMismatchBits(in, kMergePrinter));
  EXPECT_EQ(printer_->devmode.options.resolutionIndex, 3u);
}

TEST(ResolutionMatchTest, TheLastMatchingRowWins) {
  const ResolutionEntry rows[] = {
      {u"A", 300, 300, 424, 1}, {u"B", 600, 600, 848, 2}, {u"C", 300, 300, 424, 3}, {u"D", 300, 600, 670, 4}};
  // Rows A and C both match 300 by 300, and the later one, index 2, is returned. The pair is
  // ordered, so 600 by 300 misses row D's 300 by 600; no match gives -1.
  EXPECT_EQ(FindLastResolutionRow(rows, 300, 300), 2);
  EXPECT_EQ(FindLastResolutionRow(rows, 600, 600), 1);
  EXPECT_EQ(FindLastResolutionRow(rows, 600, 300), -1);
  EXPECT_EQ(FindLastResolutionRow(rows, -4, -4), -1);
}

// dmSize 156: dmMediaType (196) lies in the caller's private bytes, not in its public part.
TEST_F(MergeTest, FieldsPastAShortDmSizeAreNotRead) {
  auto in = test::ForeignDevmode(156, 100, DM_MEDIATYPE | DM_ORIENTATION);
  PutI16(in, dm::kOrientation, 1);
  PutU32(in, dm::kMediaType, 1);  // a valid media id, but private bytes
  Merge(in, DevmodeMismatchBits(in, kMergePrinter));
  EXPECT_EQ(printer_->devmode.options.mediaTypeId, 7u);
  EXPECT_EQ(printer_->devmode.options.orientation, 1u);
}

TEST_F(MergeTest, ADevmodeTooShortForItsHeaderMergesNothing) {
  // Forty bytes cannot hold the header words, let alone the copies field at 86.
  std::vector<std::uint8_t> in(40, 0xFF);
  const DWORD bits = DevmodeMismatchBits(in, kMergePrinter);
  // All five low mismatch bits are set.
  EXPECT_EQ(bits & 0x1F, 0x1Fu);
  const DriverOptions before = printer_->devmode.options;
  // Even takeCopiesAlways leaves every option untouched.
  Merge(in, bits, /*takeCopiesAlways=*/true);
  EXPECT_EQ(printer_->devmode.options, before);
}

TEST_F(MergeTest, OwnRecordTakesThePrivateSettings) {
  const auto own = EditedOwnRecord();
  const auto in = OwnDevmodeBytes(*own);
  // An own record for this printer matches every header word, the name and the signature, so no
  // bit is set.
  ASSERT_EQ(DevmodeMismatchBits(in, kMergePrinter), 0u);
  // A copy of the printer's settings before the merge, for checking the fields that must stay.
  const auto before = std::make_unique<DriverSettingsRecord>(*printer_);
  Merge(in, 0);

  const PrivateDevmode& d = printer_->devmode;
  const PrivateDevmode& src = own->devmode;
  EXPECT_EQ(d.job.cardId, 300u);
  EXPECT_EQ(d.job.reserved232, 5u);
  EXPECT_EQ(d.job.sideMode, 32);
  EXPECT_EQ(d.job.cardFlags, 0x13);
  EXPECT_EQ(d.job.magneticOption, 17);
  EXPECT_EQ(d.job.icOption, 49);
  EXPECT_EQ(d.job.jobHeaderByte, 0x44);
  EXPECT_EQ(d.front.printMode, 18);
  EXPECT_EQ(d.back.printMode, 2);
  EXPECT_EQ(d.back.noPrintColor, 0x00FFFFFFu);
  EXPECT_EQ(d.front.securityEraseValue, 77u);
  EXPECT_EQ(d.area, src.area);
  EXPECT_EQ(d.color, src.color);
  EXPECT_EQ(d.lut, src.lut);
  EXPECT_EQ(d.dither, src.dither);
  EXPECT_EQ(d.overlay, src.overlay);
  EXPECT_EQ(d.printerSettings.printerSettingsEnabled, 1u);
  EXPECT_EQ(d.printerSettings.kLevel, 12);
  EXPECT_EQ(d.printerSettings.reserved23108, 0) << "23104..23154 are taken as they stand";
  EXPECT_EQ(d.printerSettings.timeB, 3);
  EXPECT_EQ(d.options.colorMode, 2u);
  EXPECT_EQ(d.options.optionWord2, 1u);
  EXPECT_EQ(d.options.optionWord8, 1u);
  EXPECT_EQ(d.options.landscapeDirection, 1u);
  EXPECT_EQ(d.options.colorAdjustment.caContrast, 40);
  EXPECT_EQ(d.options.halftoneIndex, 3u);

  // Never merged.
  EXPECT_EQ(d.job.fixedPageSize, before->devmode.job.fixedPageSize);
  EXPECT_EQ(d.job.jobFailed, before->devmode.job.jobFailed);
  EXPECT_EQ(d.job.areaRectLimit, before->devmode.job.areaRectLimit);
  EXPECT_EQ(d.front.reserved24, before->devmode.front.reserved24);
  EXPECT_EQ(d.printerSettings.failedOverlayIndex, before->devmode.printerSettings.failedOverlayIndex);
  EXPECT_EQ(d.printerSettings.reserved23155, before->devmode.printerSettings.reserved23155);
  EXPECT_EQ(d.options.secondHalftoneIndex, before->devmode.options.secondHalftoneIndex);
  EXPECT_EQ(printer_->privateData, before->privateData);
}

TEST_F(MergeTest, WrongSignatureTakesOnlyPublicFields) {
  const auto own = EditedOwnRecord();
  own->devmode.options.orientation = 1;
  FillPublicDevmode(*own, kMergePrinter);
  auto in = OwnDevmodeBytes(*own);
  // Only the signature word is overwritten, so every other header check still passes.
  PutU32(in, block::kSignature, 0x28116118);
  const DWORD bits = DevmodeMismatchBits(in, kMergePrinter);
  EXPECT_EQ(bits, DevmodeMismatchBit::kSignature);

  const auto before = std::make_unique<DriverSettingsRecord>(*printer_);
  // ApplyCallerDevmode derives its own mismatch bits from the input and version code. With only
  // the signature wrong, public fields are merged and nothing private is.
  ApplyCallerDevmode(*printer_, in, kMergePrinter, kWindows7, false, {});
  EXPECT_EQ(printer_->devmode.options.orientation, 1u) << "public field merged";
  EXPECT_EQ(printer_->devmode.front, before->devmode.front);
  EXPECT_EQ(printer_->devmode.options.colorMode, before->devmode.options.colorMode);
  EXPECT_EQ(printer_->devmode.options.optionWord3, before->devmode.options.optionWord3);
  EXPECT_EQ(printer_->devmode.signature, kDevmodeSignature) << "the caller's word is not taken";
}

TEST_F(MergeTest, AnotherPrintersRecordIsForeignOnlyBeforeVista) {
  const auto own = EditedOwnRecord();
  // Only the name is changed to another printer's, and the rest stays an own record.
  FillPublicDevmode(*own, u"Other Printer");
  const auto in = OwnDevmodeBytes(*own);
  EXPECT_EQ(DevmodeMismatchBits(in, kMergePrinter), DevmodeMismatchBit::kDeviceName);
  // At the pre-Vista code the caller bits keep the device-name mismatch; at Windows 7 it is
  // cleared.
  EXPECT_EQ(CallerMismatchBits(in, kMergePrinter, kMergeXp), DevmodeMismatchBit::kDeviceName);
  EXPECT_EQ(CallerMismatchBits(in, kMergePrinter, kWindows7), 0u);

  ApplyCallerDevmode(*printer_, in, kMergePrinter, kMergeXp, false, {});
  EXPECT_EQ(printer_->devmode.front.printMode, 19) << "before Vista: private part not taken";

  SetUp();
  // The printer's signature is zeroed so the check below shows the caller's word was copied.
  printer_->devmode.signature = 0;
  ApplyCallerDevmode(*printer_, in, kMergePrinter, kWindows7, false, {});
  EXPECT_EQ(printer_->devmode.front.printMode, 18) << "from Vista on: the name is not compared";
  EXPECT_EQ(printer_->devmode.signature, kDevmodeSignature) << "the caller's signature is taken";
  EXPECT_EQ(text::FieldText(printer_->devmode.pub.dmDeviceName), kMergePrinter) << "the public part names this printer";
}

struct NameCase {
  std::u16string_view printer;
  std::u16string_view device;
  bool matches;
};

TEST(DeviceNameTest, ComparesOnlyThePrintersOwnName) {
  const std::u16string longName = u"Card Printer With A Very Long Queue Name";
  // Only the printer's own name is compared. The server prefix and the text from the comma on are
  // dropped from the queue name, and the device name's server part is ignored, so "Card" and
  // "\\other\Card" both match. The comparison is case-sensitive and runs over the shorter length,
  // so an empty name, "Card 2" and a 31-unit cut of a long name all match.
  const NameCase cases[] = {
      {u"\\\\srv\\Card,LocalOnly", u"\\\\srv\\Card", true},
      {u"\\\\srv\\Card,LocalOnly", u"Card", true},
      {u"\\\\srv\\Card,LocalOnly", u"\\\\other\\Card", true},
      {u"\\\\srv\\Card,LocalOnly", u"\\\\srv\\Cart", false},
      {u"Card", u"card", false},  // case-sensitive
      {longName, std::u16string_view(longName).substr(0, 31), true},
      {u"Card", u"", true},
      {u"Card", u"Card 2", true},  // compared over the shorter length
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DeviceNameMatches(c.printer, c.device), c.matches)
        << std::string(c.printer.begin(), c.printer.end()) << " / " << std::string(c.device.begin(), c.device.end());
  }
  // With no printer name there is nothing to compare, so any device name matches.
  EXPECT_TRUE(DeviceNameMatches(std::nullopt, u"Anything"));
}

TEST(DeviceNameTest, ServerAndSuffixNameRoundTripsThroughTheRecord) {
  constexpr std::u16string_view kName = u"\\\\srv\\Card,LocalOnly";
  auto record = test::DefaultRecord(kName);
  // The stored device name keeps the server part but drops the comma suffix.
  EXPECT_EQ(text::FieldText(record->devmode.pub.dmDeviceName), u"\\\\srv\\Card");
  const auto bytes = OwnDevmodeBytes(*record);
  EXPECT_EQ(DevmodeMismatchBits(bytes, kName), 0u);
  EXPECT_TRUE(CheckDevmodeForPrinter(bytes, kName));
  EXPECT_FALSE(CheckDevmodeForPrinter(bytes, u"\\\\srv\\Other"));
  EXPECT_TRUE(CheckDevmodeHeader(bytes));
}

TEST(ShortNameTest, ModesAndLimits) {
  // Mode 2 drops the server and the suffix, and mode 1 only the suffix. A 300-unit name comes back
  // as 259 units, and no name gives no name.
  EXPECT_EQ(GetPrinterShortName(std::nullopt, 2), std::nullopt);
  EXPECT_EQ(GetPrinterShortName(u"\\\\srv\\Card,x", 2), u"Card");
  EXPECT_EQ(GetPrinterShortName(u"\\\\srv\\Card,x", 1), u"\\\\srv\\Card");
  EXPECT_EQ(GetPrinterShortName(std::u16string(300, u'a'), 2)->size(), 259u);
}

struct HeaderCase {
  const char* name;
  std::size_t offset;
  std::uint16_t value;
  DWORD bit;
};

TEST(HeaderCheckTest, EachHeaderWordHasItsBit) {
  // Each case changes one header word of an otherwise matching own record.
  const HeaderCase cases[] = {
      {"spec version", dm::kSpecVersion, 0x0400, DevmodeMismatchBit::kSpecVersion},
      {"driver version", dm::kDriverVersion, 0x0501, DevmodeMismatchBit::kDriverVersion},
      // The signature is then looked for elsewhere, so these also set 0x10.
      {"size", dm::kSize, 188, DevmodeMismatchBit::kSize | DevmodeMismatchBit::kSignature},
      {"driver extra", dm::kDriverExtra, 23060, DevmodeMismatchBit::kDriverExtra | DevmodeMismatchBit::kSignature},
      {"driver extra below 4", dm::kDriverExtra, 3, DevmodeMismatchBit::kDriverExtra | DevmodeMismatchBit::kSignature},
      // A claimed length beyond the bytes cannot be checked.
      {"driver extra too long", dm::kDriverExtra, 23070, DevmodeMismatchBit::kDriverExtra | DevmodeMismatchBit::kSignature},
  };
  const auto record = test::DefaultRecord(kMergePrinter);
  for (const auto& c : cases) {
    // The bytes are rebuilt for each case, so only that case's word differs.
    auto bytes = OwnDevmodeBytes(*record);
    test::PutU16(bytes, c.offset, c.value);
    EXPECT_EQ(DevmodeMismatchBits(bytes, kMergePrinter), c.bit) << c.name;
    EXPECT_FALSE(CheckDevmodeHeader(bytes)) << c.name;
  }
}

TEST(HeaderCheckTest, SignatureIsLookedForAtTheEndTheCallerClaims) {
  // dmDriverExtra 8: the signature sits at 220 + 8 - 4.
  auto in = test::ForeignDevmode(220, 8, 0);
  // Driver version 0x0500 is accepted, so only the unexpected length 8 sets a bit. The signature
  // at 224 is found, and passing no printer name skips the name check.
  test::PutU16(in, dm::kDriverVersion, 0x0500);
  PutU32(in, 224, kDevmodeSignature);
  EXPECT_EQ(DevmodeMismatchBits(in, std::nullopt), DevmodeMismatchBit::kDriverExtra);
}

TEST_F(MergeTest, OptionWordsAreTakenOnlyWithinTheirRanges) {
  struct Word {
    // A member pointer lets one loop cover each word; high is the largest value that is taken.
    DWORD DriverOptions::*field;
    DWORD high;
  };
  const Word words[] = {{&DriverOptions::optionWord3, 2}, {&DriverOptions::optionWord5, 5},
                        {&DriverOptions::optionWord6, 1}, {&DriverOptions::optionWord7, 3},
                        {&DriverOptions::optionWord8, 1}, {&DriverOptions::landscapeDirection, 1}};
  for (const auto& w : words) {
    // Each word is tried at its top value, which is taken, and one above, which leaves the
    // printer's value.
    for (DWORD value : {w.high, w.high + 1}) {
      SetUp();
      const DWORD before = printer_->devmode.options.*w.field;
      // A fresh default record per value, differing from the defaults only in that one word.
      auto own = test::DefaultRecord(kMergePrinter);
      own->devmode.options.*w.field = value;
      Merge(OwnDevmodeBytes(*own), 0);
      EXPECT_EQ(printer_->devmode.options.*w.field, value <= w.high ? value : before) << "value " << value;
    }
  }
}

TEST_F(MergeTest, ColorModeDecidesWhichOptionWordIsTaken) {
  auto own = test::DefaultRecord(kMergePrinter);
  own->devmode.options.colorMode = 2;
  own->devmode.options.optionWord1 = 0;
  own->devmode.options.optionWord2 = 1;
  // With colour mode 2, word 2 is taken from the input and word 1 is not: it ends at 1, not the
  // input's 0.
  Merge(OwnDevmodeBytes(*own), 0);
  EXPECT_EQ(printer_->devmode.options.optionWord1, 1u);
  EXPECT_EQ(printer_->devmode.options.optionWord2, 1u);

  // A stored colour mode 0 (and an input one out of range) takes word 1 instead.
  SetUp();
  printer_->devmode.options.colorMode = 0;
  // The stored mode is 0 and the input's 4 is out of range. The mode stays 0, word 1 is taken as
  // 0, and the input's word 2 of 1 is not taken.
  own->devmode.options.colorMode = 4;
  Merge(OwnDevmodeBytes(*own), 0);
  EXPECT_EQ(printer_->devmode.options.colorMode, 0u);
  EXPECT_EQ(printer_->devmode.options.optionWord1, 0u);
  EXPECT_EQ(printer_->devmode.options.optionWord2, 0u);
}

TEST_F(MergeTest, HalftoneIndexFollowsOptionWordFour) {
  auto own = test::DefaultRecord(kMergePrinter);
  own->devmode.options.optionWord4 = 2;
  own->devmode.options.halftoneIndex = 3;
  // The given halftone index 3 is not kept: with word 4 at 2 the result is 1.
  Merge(OwnDevmodeBytes(*own), 0);
  EXPECT_EQ(printer_->devmode.options.optionWord4, 2u);
  EXPECT_EQ(printer_->devmode.options.halftoneIndex, 1u) << "word 4 is now 2";

  SetUp();
  own->devmode.options.optionWord4 = 1;
  own->devmode.options.halftoneIndex = 4;
  Merge(OwnDevmodeBytes(*own), 0);
  EXPECT_EQ(printer_->devmode.options.halftoneIndex, 1u) << "4 is out of range";
  // No SetUp here, so the merge starts from the previous step's state, and index 0 is accepted.
  own->devmode.options.halftoneIndex = 0;
  Merge(OwnDevmodeBytes(*own), 0);
  EXPECT_EQ(printer_->devmode.options.halftoneIndex, 0u);
}

TEST_F(MergeTest, ColorAdjustmentIsTakenWholeOnlyWithItsSize) {
  auto own = test::DefaultRecord(kMergePrinter);
  // The block is taken only when caSize is 24, the span from 23220 to 23244 in the layout. With 23
  // the printer's block becomes the model default rather than staying as it was.
  own->devmode.options.colorAdjustment.caSize = 23;
  own->devmode.options.colorAdjustment.caBrightness = 20;
  Merge(OwnDevmodeBytes(*own), 0);
  EXPECT_EQ(printer_->devmode.options.colorAdjustment, Model().defaultColorAdjustment);
  own->devmode.options.colorAdjustment.caSize = 24;
  Merge(OwnDevmodeBytes(*own), 0);
  EXPECT_EQ(printer_->devmode.options.colorAdjustment.caBrightness, 20);
}

TEST_F(MergeTest, PrintProcessorCapabilitiesGateNupPageOrderAndCollate) {
  auto own = test::DefaultRecord(kMergePrinter);
  own->devmode.options.nupValue = 4;
  own->devmode.options.pageOrder = {1, 2, 0};
  own->devmode.options.collate = 1;
  // DM_COLLATE is cleared, yet collate is still taken from this own record when the capabilities
  // allow it.
  own->devmode.pub.dmFields &= ~DM_COLLATE;
  const auto in = OwnDevmodeBytes(*own);

  int reads = 0;
  ProcCapsInfo caps;
  caps.nupValues[0] = 1;
  caps.nupValues[1] = 4;
  caps.nupCount = 2;
  // The reader counts its calls, so the test can check it is asked once per merge and not at all
  // for a foreign record.
  const ProcCapsReader reader = [&]() -> std::optional<ProcCapsInfo> {
    ++reads;
    return caps;
  };
  Merge(in, 0, false, reader);
  EXPECT_EQ(reads, 1);
  const DriverOptions& o = printer_->devmode.options;
  EXPECT_EQ(o.nupValue, 4u);
  // Only the first page-order entry is taken: {1, 2, 0} becomes {1, 0, 0}.
  EXPECT_EQ(o.pageOrder, (std::array<DWORD, 3>{1, 0, 0}));
  EXPECT_EQ(o.collate, 1u);

  // An N-up the processor cannot do, or no capabilities at all: nothing taken.
  SetUp();
  // The capabilities now list 1 and 2 but not 4, so nupValue stays 0.
  caps.nupValues[1] = 2;
  Merge(in, 0, false, reader);
  EXPECT_EQ(printer_->devmode.options.nupValue, 0u);
  SetUp();
  Merge(in, 0, false, [] { return std::optional<ProcCapsInfo>(); });
  EXPECT_EQ(printer_->devmode.options.collate, 0u);
  EXPECT_EQ(printer_->devmode.options.pageOrder[0], 0u);

  // A foreign record never makes the merge ask.
  reads = 0;
  // The signature bit marks the input as foreign, so the private options and the reader are
  // skipped.
  Merge(test::ForeignDevmode(220, 0, 0), DevmodeMismatchBit::kSignature, false, reader);
  EXPECT_EQ(reads, 0);
}

// Bits of 0 with bytes short of a whole record must not read past them.
TEST_F(MergeTest, ZeroBitsForAShortInputDoNotReachThePrivatePart) {
  const auto own = EditedOwnRecord();
  auto in = OwnDevmodeBytes(*own);
  // 1000 bytes still hold front.printMode at 244, yet it stays 19. The private part is not taken
  // at all when the bytes fall short of a whole record, even with bits 0.
  in.resize(1000);
  Merge(in, 0);
  EXPECT_EQ(printer_->devmode.front.printMode, 19);
}

}  // namespace
}  // namespace zk::settings
