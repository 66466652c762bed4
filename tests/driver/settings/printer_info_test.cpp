/*
 * Checks the printer-information helpers: how a numeric information code picks its source, and how
 * text, directory, attribute and device-mode answers are copied into caller buffers. Each answer
 * is cut to fit and terminated, or refused when its source is absent or the buffer is too small.
 */
#include <gtest/gtest.h>

#include "platform/text/fixed_field.h"
#include "driver/settings/printer_info.h"
#include "settings_test_support.h"

namespace zk::settings {
namespace {

// Several codes share a source: 0 and 11 give the driver name, and 1, 3 and 100 the driver data
// directory; unlisted codes such as 5 and -1 map to none.
TEST(PrinterInfoTest, CodesNameTheirSource) {
  const std::pair<int, PrinterInfoSource> cases[] = {
      {0, PrinterInfoSource::kDriverName},        {11, PrinterInfoSource::kDriverName},
      {4, PrinterInfoSource::kPrintProcessor},    {10, PrinterInfoSource::kDevmode},
      {12, PrinterInfoSource::kPortName},         {13, PrinterInfoSource::kAttributes2},
      {14, PrinterInfoSource::kPrinterName},      {1, PrinterInfoSource::kDriverDataDirectory},
      {3, PrinterInfoSource::kDriverDataDirectory}, {100, PrinterInfoSource::kDriverDataDirectory},
      {2, PrinterInfoSource::kDriverDirectory},   {20, PrinterInfoSource::kAttributes4},
      {30, PrinterInfoSource::kAttributes5},      {110, PrinterInfoSource::kHelpFile},
      {111, PrinterInfoSource::kDataFile},        {5, PrinterInfoSource::kNone},
      {-1, PrinterInfoSource::kNone},
  };
  for (const auto& [code, source] : cases) EXPECT_EQ(PrinterInfoSourceOf(code), source) << code;
}

// An absent field returns false yet still empties the buffer; longer text keeps seven characters
// in an eight-slot buffer, leaving room for the terminator.
TEST(PrinterInfoTest, AnAbsentFieldFailsRatherThanAnsweringEmpty) {
  std::array<char16_t, 8> buffer{};
  buffer.fill(u'x');
  EXPECT_FALSE(CopyInfoText(buffer, std::nullopt));
  EXPECT_EQ(text::FieldText(buffer), u"");
  EXPECT_TRUE(CopyInfoText(buffer, u"USB001 and more"));
  EXPECT_EQ(text::FieldText(buffer), u"USB001 ");
}

// With the suffix, the ten-character directory becomes "C:\drivers\3", twelve characters plus a
// terminator, so 12 slots fail and 13 succeed; without the suffix 12 slots are enough.
TEST(PrinterInfoTest, DataDirectoryNeedsRoomForItsSuffix) {
  const std::u16string_view dir = u"C:\\drivers";  // 10 characters
  std::vector<char16_t> buffer(12);
  EXPECT_FALSE(CopyDriverDirectory(buffer, dir, true));
  EXPECT_TRUE(CopyDriverDirectory(buffer, dir, false));
  EXPECT_EQ(text::FieldText(buffer), dir);
  buffer.resize(13);
  EXPECT_TRUE(CopyDriverDirectory(buffer, dir, true));
  EXPECT_EQ(text::FieldText(buffer), u"C:\\drivers\\3");
}

TEST(PrinterInfoTest, AttributesNeedFourBytes) {
  std::array<std::uint8_t, 3> small{};
  EXPECT_FALSE(CopyInfoAttributes(small, PRINTER_ATTRIBUTE_RAW_ONLY));
  std::array<std::uint8_t, 4> word{};
  EXPECT_TRUE(CopyInfoAttributes(word, PRINTER_ATTRIBUTE_RAW_ONLY));
  EXPECT_EQ(test::GetU32(word, 0), 0x1000u);
}

// The device mode claims 220 + 30 = 250 bytes; those are copied, the extra trailing byte is not,
// and the rest of a larger buffer is zeroed. A smaller buffer gets the first 100 bytes, and no
// device mode at all fails.
TEST(PrinterInfoTest, DevmodeIsCopiedAsLongAsItClaimsAtMostTheBuffer) {
  auto devmode = test::ForeignDevmode(220, 30, 0);
  devmode.push_back(0xAB);  // beyond its claim
  std::vector<std::uint8_t> buffer(300, 0xCC);
  ASSERT_TRUE(CopyInfoDevmode(buffer, std::span<const std::uint8_t>(devmode)));
  EXPECT_TRUE(std::equal(devmode.begin(), devmode.begin() + 250, buffer.begin()));
  EXPECT_EQ(buffer[250], 0);
  std::vector<std::uint8_t> small(100);
  ASSERT_TRUE(CopyInfoDevmode(small, std::span<const std::uint8_t>(devmode)));
  EXPECT_TRUE(std::equal(small.begin(), small.end(), devmode.begin()));
  EXPECT_FALSE(CopyInfoDevmode(small, std::nullopt));
}

}  // namespace
}  // namespace zk::settings
