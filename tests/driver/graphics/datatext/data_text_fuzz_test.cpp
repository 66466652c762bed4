// Runs the fuzz entry on generated input in every build, so its invariants
// are checked by the ordinary test run as well.
#include "driver/graphics/datatext/data_text_fuzz.h"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <vector>

namespace zk::datatext {
namespace {

TEST(DataTextFuzzEntry, HoldsOnGeneratedForms) {
  // Texts that begin like the forms, so that most inputs reach a record.
  constexpr std::array<char16_t, 16> kFormChars{u'~', u'?', u'0', u'1', u'2', u'3', u'4', u'5',
                                                u'9', u'@', u'%', u';', u'=', u'\u007F', u'\uFF71', u'A'};
  std::mt19937 random(710);
  std::uniform_int_distribution<int> byte(0, 255);
  std::uniform_int_distribution<std::size_t> length(0, 130);
  std::uniform_int_distribution<std::size_t> pick(0, kFormChars.size() - 1);
  for (int round = 0; round < 20000; ++round) {
    std::vector<std::uint8_t> input{static_cast<std::uint8_t>(byte(random)), static_cast<std::uint8_t>(byte(random)),
                                    static_cast<std::uint8_t>(byte(random))};
    const std::size_t units = length(random);
    for (std::size_t i = 0; i < units; ++i) {
      char16_t c = i == 0 ? u'~' : kFormChars[pick(random)];
      if (i > 2 && byte(random) < 64) c = static_cast<char16_t>(byte(random) | byte(random) << 8);
      input.push_back(static_cast<std::uint8_t>(c));
      input.push_back(static_cast<std::uint8_t>(c >> 8));
    }
    ASSERT_EQ(FuzzDataText(input), 0);
  }
}

TEST(DataTextFuzzEntry, ShortAndOddInput) {
  EXPECT_EQ(FuzzDataText({}), 0);
  const std::vector<std::uint8_t> options{0x01, 0x02};
  EXPECT_EQ(FuzzDataText(options), 0);
  const std::vector<std::uint8_t> odd{0x01, 0x00, 0x00, '~', 0, '?', 0, '@', 0, 'x', 0, 'y'};
  EXPECT_EQ(FuzzDataText(odd), 0);
}

}  // namespace
}  // namespace zk::datatext
