// Every tabled field sits at its offset, and the codec loses no byte.
#include <gtest/gtest.h>

#include <random>
#include <type_traits>
#include <utility>

#include "driver/settings/devmode_codec.h"
#include "platform/text/fixed_field.h"
#include "settings_test_support.h"

namespace zk::settings {
namespace {

// One row of the layout table: the field's expression as text, its byte offset and width in the
// encoded record, and accessors that write or read it through a 64-bit value.
struct FieldCase {
  // The stringized expression, shown by SCOPED_TRACE when a field fails.
  const char* name;
  std::size_t offset;
  std::size_t width;
  // Narrows the 64-bit value into the field's own type, so only the field's width of low bytes is
  // stored.
  void (*set)(DriverSettingsRecord&, std::uint64_t);
  std::uint64_t (*get)(const DriverSettingsRecord&);
};

// The width comes from sizeof on the field, so arrays are tabled one element at a time
// (dmDeviceName[0] and [31]). get converts through the unsigned type of the same width, so a
// signed field holding a pattern with its top bit set reads back unchanged. For example,
// Pattern(2) = 0x8281 stored in a 16-bit signed field is negative, but its unsigned read is 0x8281
// again, not a sign-extended value.
#define FIELD(expr, off)                                                                      \
  FieldCase {                                                                                 \
    #expr, off, sizeof(std::declval<DriverSettingsRecord&>().expr),                           \
        [](DriverSettingsRecord& r, std::uint64_t v) {                                        \
          r.expr = static_cast<std::remove_cvref_t<decltype(r.expr)>>(v);                     \
        },                                                                                    \
        [](const DriverSettingsRecord& r) -> std::uint64_t {                                  \
          return static_cast<std::make_unsigned_t<std::remove_cvref_t<decltype(r.expr)>>>(r.expr); \
        }                                                                                     \
  }

// Offsets as the record's published layout gives them.
const FieldCase kFields[] = {
    FIELD(devmode.pub.dmDeviceName[0], 0),
    FIELD(devmode.pub.dmDeviceName[31], 62),
    FIELD(devmode.pub.dmSpecVersion, 64),
    FIELD(devmode.pub.dmDriverVersion, 66),
    FIELD(devmode.pub.dmSize, 68),
    FIELD(devmode.pub.dmDriverExtra, 70),
    FIELD(devmode.pub.dmFields, 72),
    FIELD(devmode.pub.dmOrientation, 76),
    FIELD(devmode.pub.dmPaperSize, 78),
    FIELD(devmode.pub.dmPaperLength, 80),
    FIELD(devmode.pub.dmPaperWidth, 82),
    FIELD(devmode.pub.dmScale, 84),
    FIELD(devmode.pub.dmCopies, 86),
    FIELD(devmode.pub.dmDefaultSource, 88),
    FIELD(devmode.pub.dmPrintQuality, 90),
    FIELD(devmode.pub.dmColor, 92),
    FIELD(devmode.pub.dmDuplex, 94),
    FIELD(devmode.pub.dmYResolution, 96),
    FIELD(devmode.pub.dmTTOption, 98),
    FIELD(devmode.pub.dmCollate, 100),
    FIELD(devmode.pub.dmFormName[0], 102),
    FIELD(devmode.pub.dmFormName[31], 164),
    FIELD(devmode.pub.dmLogPixels, 166),
    FIELD(devmode.pub.dmBitsPerPel, 168),
    FIELD(devmode.pub.dmPelsWidth, 172),
    FIELD(devmode.pub.dmPelsHeight, 176),
    FIELD(devmode.pub.dmNup, 180),
    FIELD(devmode.pub.dmDisplayFrequency, 184),
    FIELD(devmode.pub.dmICMMethod, 188),
    FIELD(devmode.pub.dmICMIntent, 192),
    FIELD(devmode.pub.dmMediaType, 196),
    FIELD(devmode.pub.dmDitherType, 200),
    FIELD(devmode.pub.dmReserved1, 204),
    FIELD(devmode.pub.dmReserved2, 208),
    FIELD(devmode.pub.dmPanningWidth, 212),
    FIELD(devmode.pub.dmPanningHeight, 216),
    // JobSettings
    FIELD(devmode.job.copies, 220),
    FIELD(devmode.job.orientation, 224),
    FIELD(devmode.job.cardId, 228),
    FIELD(devmode.job.reserved232, 232),
    FIELD(devmode.job.sideMode, 236),
    FIELD(devmode.job.cardFlags, 237),
    FIELD(devmode.job.magneticOption, 238),
    FIELD(devmode.job.icOption, 239),
    FIELD(devmode.job.jobHeaderByte, 240),
    FIELD(devmode.job.fixedPageSize, 241),
    FIELD(devmode.job.jobFailed, 242),
    FIELD(devmode.job.areaRectLimit, 243),
    // SideSettings, front at 244 and back at 4436
    FIELD(devmode.front.printMode, 244 + 0),
    FIELD(devmode.front.resinKUse, 244 + 1),
    FIELD(devmode.front.rotate180, 244 + 4),
    FIELD(devmode.front.securityErase, 244 + 8),
    FIELD(devmode.front.securityEraseValue, 244 + 12),
    FIELD(devmode.front.uvMode, 244 + 16),
    FIELD(devmode.front.uvTextColor, 244 + 20),
    FIELD(devmode.front.macAddressPosition, 244 + 4184),
    FIELD(devmode.front.noPrintColor, 244 + 4188),
    FIELD(devmode.back.printMode, 4436 + 0),
    FIELD(devmode.back.resinKUse, 4436 + 1),
    FIELD(devmode.back.rotate180, 4436 + 4),
    FIELD(devmode.back.securityErase, 4436 + 8),
    FIELD(devmode.back.securityEraseValue, 4436 + 12),
    FIELD(devmode.back.uvMode, 4436 + 16),
    FIELD(devmode.back.uvTextColor, 4436 + 20),
    FIELD(devmode.back.macAddressPosition, 4436 + 4184),
    FIELD(devmode.back.noPrintColor, 4436 + 4188),
    // PrintAreaSettings
    FIELD(devmode.area.areaEnabled, 8628),
    FIELD(devmode.area.rects[0].rectValid, 8632 + 0),
    FIELD(devmode.area.rects[0].x, 8632 + 4),
    FIELD(devmode.area.rects[0].y, 8632 + 8),
    FIELD(devmode.area.rects[0].width, 8632 + 12),
    FIELD(devmode.area.rects[0].height, 8632 + 16),
    FIELD(devmode.area.rects[0].rectInk, 8632 + 20),
    FIELD(devmode.area.rects[0].rectSide, 8632 + 24),
    FIELD(devmode.area.rects[7].rectValid, 8632 + 28 * 7 + 0),
    FIELD(devmode.area.rects[7].rectSide, 8632 + 28 * 7 + 24),
    FIELD(devmode.area.levelA0, 8856),
    FIELD(devmode.area.levelA1[0], 8860),
    FIELD(devmode.area.levelA1[2], 8868),
    // ColorSettings
    FIELD(devmode.color.colorEnabled, 8872),
    FIELD(devmode.color.brightness, 8876),
    FIELD(devmode.color.contrast, 8880),
    FIELD(devmode.color.gamma[0], 8884),
    FIELD(devmode.color.gamma[2], 8892),
    FIELD(devmode.color.hue[0], 8896),
    FIELD(devmode.color.hue[2], 8904),
    // LutSettings
    FIELD(devmode.lut.lutEnabled, 8908),
    FIELD(devmode.lut.lutIndex, 8912),
    FIELD(devmode.lut.lutNames[0][0], 8916),
    FIELD(devmode.lut.lutNames[15][31], 8916 + 64 * 15 + 62),
    FIELD(devmode.lut.lutPaths[0][0], 9940),
    FIELD(devmode.lut.lutPaths[15][259], 9940 + 520 * 15 + 518),
    // DitherSettings
    FIELD(devmode.dither.ditherMode, 18260),
    FIELD(devmode.dither.ditherAdjust[0], 18272),
    FIELD(devmode.dither.ditherAdjust[2], 18280),
    // OverlaySettings
    FIELD(devmode.overlay.uvFilmPanels, 18296),
    FIELD(devmode.overlay.entries[0].overlayUsed, 18300 + 0),
    FIELD(devmode.overlay.entries[0].overlayName[0], 18300 + 4),
    FIELD(devmode.overlay.entries[0].overlayName[31], 18300 + 4 + 62),
    FIELD(devmode.overlay.entries[0].overlayFile[0], 18300 + 68),
    FIELD(devmode.overlay.entries[0].overlayX, 18300 + 588),
    FIELD(devmode.overlay.entries[0].overlayY, 18300 + 592),
    FIELD(devmode.overlay.entries[0].overlaySide, 18300 + 596),
    FIELD(devmode.overlay.entries[7].overlayUsed, 18300 + 600 * 7),
    FIELD(devmode.overlay.entries[7].overlayFile[259], 18300 + 600 * 7 + 68 + 518),
    FIELD(devmode.overlay.entries[7].overlaySide, 18300 + 600 * 7 + 596),
    // PrinterSettingBytes
    FIELD(devmode.printerSettings.failedOverlayIndex, 23100),
    FIELD(devmode.printerSettings.printerSettingsEnabled, 23104),
    FIELD(devmode.printerSettings.kLevel, 23109),
    FIELD(devmode.printerSettings.sp1Level, 23110),
    FIELD(devmode.printerSettings.sp2Level, 23111),
    FIELD(devmode.printerSettings.kFine, 23113),
    FIELD(devmode.printerSettings.coolTime, 23115),
    FIELD(devmode.printerSettings.mgPrint, 23116),
    FIELD(devmode.printerSettings.rtTemp, 23118),
    FIELD(devmode.printerSettings.rtSpeedA, 23119),
    FIELD(devmode.printerSettings.rtSpeedB, 23120),
    FIELD(devmode.printerSettings.cdTemp, 23121),
    FIELD(devmode.printerSettings.cdSpeed, 23122),
    FIELD(devmode.printerSettings.coercivity, 23133),
    FIELD(devmode.printerSettings.inlineType, 23137),
    FIELD(devmode.printerSettings.laminateMode, 23144),
    FIELD(devmode.printerSettings.posiA, 23145),
    FIELD(devmode.printerSettings.posiB, 23146),
    FIELD(devmode.printerSettings.tempA, 23147),
    FIELD(devmode.printerSettings.tempB, 23148),
    FIELD(devmode.printerSettings.speedA, 23149),
    FIELD(devmode.printerSettings.speedB, 23150),
    FIELD(devmode.printerSettings.fanA, 23151),
    FIELD(devmode.printerSettings.fanB, 23152),
    FIELD(devmode.printerSettings.timeA, 23153),
    FIELD(devmode.printerSettings.timeB, 23154),
    // DriverOptions
    FIELD(devmode.options.paperId, 23156),
    FIELD(devmode.options.mediaTypeId, 23160),
    FIELD(devmode.options.sourceId, 23164),
    FIELD(devmode.options.orientation, 23168),
    FIELD(devmode.options.copies, 23172),
    FIELD(devmode.options.nupValue, 23176),
    FIELD(devmode.options.pageOrder[0], 23180),
    FIELD(devmode.options.pageOrder[2], 23188),
    FIELD(devmode.options.collate, 23192),
    FIELD(devmode.options.customWidth, 23196),
    FIELD(devmode.options.customLength, 23200),
    FIELD(devmode.options.colorMode, 23204),
    FIELD(devmode.options.resolutionIndex, 23208),
    FIELD(devmode.options.halftoneIndex, 23212),
    FIELD(devmode.options.secondHalftoneIndex, 23216),
    FIELD(devmode.options.colorAdjustment.caSize, 23220),
    FIELD(devmode.options.colorAdjustment.caRedGamma, 23226),
    FIELD(devmode.options.colorAdjustment.caReferenceWhite, 23234),
    FIELD(devmode.options.colorAdjustment.caRedGreenTint, 23242),
    FIELD(devmode.options.landscapeDirection, 23244),
    FIELD(devmode.options.optionWord1, 23248),
    FIELD(devmode.options.optionWord2, 23252),
    FIELD(devmode.options.optionWord3, 23256),
    FIELD(devmode.options.optionWord4, 23260),
    FIELD(devmode.options.optionWord5, 23264),
    FIELD(devmode.options.optionWord6, 23268),
    FIELD(devmode.options.optionWord7, 23272),
    FIELD(devmode.options.optionWord8, 23276),
    FIELD(devmode.signature, 23280),
    // PrinterPrivateData at 23284
    FIELD(privateData.devHtInfo.HTFlags, 23284 + 0),
    FIELD(privateData.devHtInfo.HTPatternSize, 23284 + 4),
    FIELD(privateData.devHtInfo.DevPelsDPI, 23284 + 8),
    FIELD(privateData.devHtInfo.ColorInfo.Red.x, 23284 + 12),
    FIELD(privateData.devHtInfo.ColorInfo.Cyan.Y, 23284 + 12 + 36 + 8),
    FIELD(privateData.devHtInfo.ColorInfo.AlignmentWhite.Y, 23284 + 12 + 72 + 8),
    FIELD(privateData.devHtInfo.ColorInfo.RedGamma, 23284 + 12 + 84),
    FIELD(privateData.devHtInfo.ColorInfo.MagentaInYellowDye, 23284 + 12 + 116),
    FIELD(privateData.featureSelectors.nup, 23284 + 136),
    FIELD(privateData.featureSelectors.pageOrder, 23284 + 140),
    FIELD(privateData.featureSelectors.collate, 23284 + 144),
    FIELD(privateData.featureSelectors.copies, 23284 + 148),
    FIELD(privateData.tray2PaperRow, 23284 + 152),
    FIELD(privateData.tray1PaperRow, 23284 + 156),
};
#undef FIELD

// A value whose bytes differ from each other, so a swapped order shows.
std::uint64_t Pattern(std::size_t width) {
  // Byte i is 0x81 + i, least significant first: Pattern(2) is 0x8281 and Pattern(4) is
  // 0x84838281. Every byte has its top bit set, so sign extension would show as well as a swapped
  // order.
  std::uint64_t v = 0;
  for (std::size_t i = 0; i < width; ++i) v |= std::uint64_t{0x81 + i} << (8 * i);
  return v;
}

// For each tabled field, only that field is set and every byte of the full encoding is checked.
TEST(DevmodeLayoutTest, EachFieldIsWrittenAtItsOffsetAndNowhereElse) {
  for (const FieldCase& field : kFields) {
    SCOPED_TRACE(field.name);
    // A fresh record must encode to zero everywhere but the one field set; the byte loop below
    // compares against exactly that.
    auto record = std::make_unique<DriverSettingsRecord>();
    field.set(*record, Pattern(field.width));
    const auto bytes = EncodeDriverSettingsRecord(*record);
    // Every byte of the encoded record is checked, so a field also written into a neighbour or
    // into padding is caught.
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      const bool inside = i >= field.offset && i < field.offset + field.width;
      // The expected bytes run 0x81, 0x82, ... upward from the field's offset, so the encoding is
      // little-endian. For example, Pattern(4) in signature puts 0x81 at 23280 and 0x84 at 23283.
      const std::uint8_t expected = inside ? static_cast<std::uint8_t>(0x81 + (i - field.offset)) : 0;
      // ASSERT stops a field at its first wrong byte instead of reporting thousands more.
      ASSERT_EQ(bytes[i], expected) << "byte " << i;
    }
  }
}

TEST(DevmodeLayoutTest, EachFieldIsReadFromItsOffset) {
  for (const FieldCase& field : kFields) {
    SCOPED_TRACE(field.name);
    // The buffer spans the whole record and is zero except for the field under test.
    std::vector<std::uint8_t> bytes(kDriverSettingsRecordSize, 0);
    for (std::size_t i = 0; i < field.width; ++i) bytes[field.offset + i] = static_cast<std::uint8_t>(0x81 + i);
    auto record = std::make_unique<DriverSettingsRecord>();
    // The span has a static extent, so bytes.size() must equal kDriverSettingsRecordSize exactly.
    DecodeDriverSettingsRecord(std::span<const std::uint8_t, kDriverSettingsRecordSize>(bytes.data(), bytes.size()),
                               *record);
    // Reading back through get's unsigned conversion keeps the comparison exact for signed fields
    // too.
    EXPECT_EQ(field.get(*record), Pattern(field.width));
  }
}

// Reserved bytes are kept too: what was read is written back unchanged.
TEST(DevmodeLayoutTest, DecodeThenEncodeGivesBackEveryByte) {
  // A fixed seed gives the same bytes on every run, so a failure repeats.
  std::mt19937 random(710);
  std::vector<std::uint8_t> bytes(kDriverSettingsRecordSize);
  // Random bytes also land in reserved and padding positions, which the round trip must hand back
  // as they were read.
  for (auto& b : bytes) b = static_cast<std::uint8_t>(random());

  auto record = std::make_unique<DriverSettingsRecord>();
  DecodeDriverSettingsRecord(std::span<const std::uint8_t, kDriverSettingsRecordSize>(bytes.data(), bytes.size()),
                             *record);
  EXPECT_EQ(EncodeDriverSettingsRecord(*record), bytes);

  // The same bytes split at kPrivateDevmodeSize. The first part, decoded alone as a device mode,
  // must equal the devmode member decoded as part of the whole record.
  auto devmode = std::make_unique<PrivateDevmode>();
  DecodePrivateDevmode(std::span<const std::uint8_t, kPrivateDevmodeSize>(bytes.data(), kPrivateDevmodeSize),
                       *devmode);
  EXPECT_EQ(*devmode, record->devmode);
  EXPECT_EQ(EncodePrivateDevmode(*devmode), std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + kPrivateDevmodeSize));

  PrinterPrivateData value;
  // The remaining kPrinterPrivateDataSize bytes decode alone as the private data and must equal
  // the whole record's privateData member.
  DecodePrinterPrivateData(
      std::span<const std::uint8_t, kPrinterPrivateDataSize>(bytes.data() + kPrivateDevmodeSize, kPrinterPrivateDataSize),
      value);
  EXPECT_EQ(value, record->privateData);
  EXPECT_EQ(EncodePrinterPrivateData(value), std::vector<std::uint8_t>(bytes.begin() + kPrivateDevmodeSize, bytes.end()));
}

TEST(FixedTextTest, AnUnterminatedFieldIsReadToItsEndOnly) {
  std::array<char16_t, 4> field{u'A', u'B', u'C', u'D'};
  // With no terminator the text is the field's whole length, four units. A NUL at index 2 cuts it
  // to two.
  EXPECT_EQ(text::FieldText(field), u"ABCD");
  field[2] = u'\0';
  EXPECT_EQ(text::FieldText(field), u"AB");
}

TEST(FixedTextTest, WritingCutsTheTextAndAlwaysTerminates) {
  std::array<char16_t, 4> field{u'x', u'x', u'x', u'x'};
  // Six units into four: three are kept, the last slot becomes NUL, and false reports the cut.
  EXPECT_FALSE(text::CopyToField(field, u"ABCDEF"));
  EXPECT_EQ(field, (std::array<char16_t, 4>{u'A', u'B', u'C', u'\0'}));
  EXPECT_TRUE(text::CopyToField(field, u"Z"));
  // A text that fits returns true and zeroes every slot after it, clearing the previous "AB".
  EXPECT_EQ(field, (std::array<char16_t, 4>{u'Z', u'\0', u'\0', u'\0'}));
}

}  // namespace
}  // namespace zk::settings
