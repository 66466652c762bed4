// The network tab's lenient address reader: the edge cases a user can type.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "statusmonitor/address_reader.h"

namespace zk::statmon {
namespace {

TEST(AddressReaderTest, EdgeCases) {
  const struct {
    const char16_t* text;
    bool complete;
    Ipv4Bytes octets;
  } cases[] = {
      {u" 192. 168. 1. 10", true, {192, 168, 1, 10}},  // the tab's own display form
      {u"  10.0.0.1  ", true, {10, 0, 0, 1}},
      {u"1.2.3", false, {1, 2, 0, 0}},
      {u"1.2.3.", false, {1, 2, 3, 0}},
      {u"256.1.1.1", false, {0, 0, 0, 0}},
      {u"1.256.1.1", false, {1, 0, 0, 0}},
      {u"-1.1.1.1", false, {0, 0, 0, 0}},
      {u"99999.1.1.1", false, {0, 0, 0, 0}},
      {u"1.1.1.99999999999999999999999", false, {1, 1, 1, 0}},
      {u"a.b.c.d", true, {0, 0, 0, 0}},
      {u"....", true, {0, 0, 0, 0}},
      {u"1.2.3.4.5", true, {1, 2, 3, 4}},    // the rest 4.5 rounds to the even 4
      {u"1.2.3.5.5", true, {1, 2, 3, 6}},    // 5.5 rounds to the even 6
      {u"1.2.3.4abc", true, {1, 2, 3, 4}},
      {u"1 0.2 0.3.4", true, {10, 20, 3, 4}},  // blanks inside a piece are skipped
      {u"1x9.2.3.4", true, {1, 2, 3, 4}},
      {u"+7.2.3.4", true, {7, 2, 3, 4}},
      {u"254.9.3.255.4", true, {254, 9, 3, 255}},  // the rest 255.4 rounds into range
      {u"254.9.3.255.5", false, {254, 9, 3, 0}},   // 255.5 rounds to 256
      {u"", false, {0, 0, 0, 0}},
      {u"   ", false, {0, 0, 0, 0}},
      {u"1e2.0.0.1", true, {100, 0, 0, 1}},
  };
  for (const auto& c : cases) {
    const AddressRead read = ReadAddress(c.text);
    EXPECT_EQ(read.complete, c.complete) << std::string(c.text, c.text + std::u16string_view(c.text).size());
    EXPECT_EQ(read.octets, c.octets) << std::string(c.text, c.text + std::u16string_view(c.text).size());
  }
}

TEST(AddressReaderTest, PieceValuesRoundHalfToEvenAndStopOutsideTheOctetRange) {
  const struct {
    const char16_t* piece;
    std::optional<int> value;
  } cases[] = {
      {u"2.5", 2}, {u"3.5", 4}, {u"254.5", 254}, {u"255.4", 255}, {u"255.5", std::nullopt}, {u"-0.4", 0},
      {u"-0.6", std::nullopt}, {u"", 0}, {u"abc", 0}, {u" 1 2 ", 12}, {u".5", 0}, {u"1.5e1", 15},
  };
  for (const auto& c : cases) EXPECT_EQ(AddressPieceValue(c.piece), c.value) << c.value.value_or(-1);
}

}  // namespace
}  // namespace zk::statmon
