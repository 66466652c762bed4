// The printer pages' texts: typed addresses, the product text of a USB
// printer and the port name proposed from it.
#include "portmon/monitorui/printer_texts.h"

#include <gtest/gtest.h>

#include <array>

namespace zk::portui {
namespace {

// Checks the pure text helpers of the printer pages: parsing a typed IPv4 address, dotted output,
// the list item texts of network and USB printers, the default USB port name drawn from an item,
// and the decoding of a USB printer's sixteen product bytes. Each test is a table of inputs and
// expected results, so a changed rule shows up as a failing row.
struct AddressCase {
  const char16_t* text;
  std::uint32_t address;  // 0: refused
};

TEST(ParseIpv4Test, TypedAddresses) {
  const AddressCase rows[] = {
      {u"10.0.0.1", 0x0A000001},        {u"   10.0.0.1", 0x0A000001},   {u"192.168.001.010", 0xC0A8010A},
      {u"223.255.255.255", 0xDFFFFFFF}, {u"1.0.0.0", 0x01000000},       {u"127.0.0.1", 0},
      {u"224.0.0.1", 0},                {u"0.1.2.3", 0},                {u"1.2.3", 0},
      {u"1.2.3.4 ", 0},                 {u"1000.1.1.1", 0},             {u"1.2.3.256", 0},
      {u"1..2.3", 0},                   {u"", 0},                       {u"   ", 0},
      {u"1.2.3.4.5", 0},                {u"a.b.c.d", 0},                {u"1.2.3.-4", 0},
      {u"10.0.0.1x", 0},                {u"10 .0.0.1", 0},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(ParseIpv4(row.text), row.address) << "\"" << std::string(row.text, row.text + std::char_traits<char16_t>::length(row.text)) << "\"";
  }
}

TEST(PrinterTextsTest, ItemTextsAndDottedAddresses) {
  EXPECT_EQ(DottedText(0xC0A8010A), u"192.168.1.10");
  EXPECT_EQ(DottedText(0), u"0.0.0.0");
  EXPECT_EQ(NetItemText(u"ZK-710", 0x7F000001), u"ZK-710 [127.0.0.1]");
  // The padded sixteen-character product text is kept whole and gets one more space, then U and
  // the index plus one: index 2 gives U3.
  EXPECT_EQ(UsbItemText(u"ZK-710          ", 2), u"ZK-710           U3");
}

TEST(PrinterTextsTest, DefaultUsbPortNames) {
  // ZK-710 followed by U1 gives ZK710U1, the hyphen and spaces dropped; the long word is cut to
  // AB_C.D-EFGHIJKLM before its punctuation goes.
  const std::pair<std::u16string, std::u16string> rows[] = {
      {u"ZK-710           U1", u"ZK710U1"},
      {u"ZK-710           U7", u"ZK710U7"},
      {u"AB_C.D-EFGHIJKLMNOPQ U2", u"ABCDEFGHIJKLMU2"},  // the word is cut at 16 characters
      {u"ZK", u"ZK"},
      {u"ABCD", u"ABCDBCD"},
      {u"", u""},
  };
  for (const auto& [item, name] : rows) EXPECT_EQ(DefaultUsbPortName(item), name);
}

TEST(PrinterTextsTest, ProductTextIsCodePage1252WithinItsSixteenBytes) {
  std::array<std::uint8_t, 16> bytes;
  bytes.fill(' ');
  bytes[0] = 'Z';
  bytes[1] = 0x80;  // the euro sign
  bytes[2] = 0x81;  // undefined: stands for itself
  bytes[3] = 0x9F;
  const auto text = ProductText(bytes);
  ASSERT_TRUE(text);
  ASSERT_EQ(text->size(), 16u);
  EXPECT_EQ((*text)[1], u'\u20AC');
  EXPECT_EQ((*text)[2], u'\u0081');
  EXPECT_EQ((*text)[3], u'\u0178');
  // A zero byte within the sixteen makes the text refused.
  bytes[15] = 0;
  EXPECT_FALSE(ProductText(bytes));
}

}  // namespace
}  // namespace zk::portui
