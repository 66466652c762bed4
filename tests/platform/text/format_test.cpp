/*
 * Tests a printf-style formatter for UTF-16 text that takes typed arguments. Integer conversions
 * honour width, precision, flags and length modifiers. %s accepts owned strings, views, literals,
 * fixed arrays and null pointers. A directive that does not fit its argument is written as a
 * %!x(reason) marker instead of failing. ExpectAll reports each mismatch with its case index.
 */
#include "platform/text/format.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace zk::text {
namespace {

// expected views a literal, while actual owns the formatted result.
struct FormatCase {
  std::u16string_view expected;
  std::u16string actual;
};

void ExpectAll(const std::vector<FormatCase>& cases) {
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(cases[i].actual, cases[i].expected) << "case " << i;
  }
}

// A scoped enum is accepted as an integer argument, and First prints as its value 7.
enum class Kind : std::int32_t { First = 7 };

TEST(FormatTest, Integers) {
  // Signed -1 printed with %u or %x shows its 32-bit pattern, and all ones printed with %d reads
  // as -1, so the conversion letter decides signedness, not the argument's type.
  const std::int32_t minusOne = -1;
  const std::uint32_t allOnes = 0xFFFFFFFFu;
  // %hu narrows to 16 bits, so -1 prints as 65535.
  const std::int16_t shortMinusOne = -1;
  ExpectAll({
      {u"0000001F", Format(u"%8.8X", 0x1F)},
      {u"05", Format(u"%02d", 5)},
      {u"-5000000000", Format(u"%ld", std::int64_t{-5000000000})},
      {u"-9223372036854775808", Format(u"%I64d", std::numeric_limits<std::int64_t>::min())},
      {u"18446744073709551615", Format(u"%llu", std::numeric_limits<std::uint64_t>::max())},
      {u"[   42]", Format(u"[%5d]", 42)},
      {u"[42   ]", Format(u"[%-5d]", 42)},
      {u"[-0042]", Format(u"[%05d]", -42)},
      {u"[  007]", Format(u"[%05.3d]", 7)},  // a precision turns the zero flag off
      {u"[]", Format(u"[%.0d]", 0)},
      {u"12345", Format(u"%2d", 12345)},  // the width is a minimum
      {u"ff FF 0", Format(u"%x %X %x", 255, 255u, 0)},
      {u"4294967295 ffffffff", Format(u"%u %x", minusOne, minusOne)},
      {u"-1", Format(u"%d", allOnes)},
      {u"65535", Format(u"%hu", shortMinusOne)},
      {u"7 3000000000", Format(u"%i %lu", Kind::First, 3000000000u)},
      {u"65 1", Format(u"%d %d", u'A', true)},
  });
}

TEST(FormatTest, TextAndCharacters) {
  const std::u16string owned = u"プリンタ";
  const std::u16string_view view = u"ポート";
  // A null text pointer prints as "(null)".
  const char16_t* none = nullptr;
  // With no terminator, %s must stop at the array's four units, giving "TKW1".
  const char16_t field[4] = {u'T', u'K', u'W', u'1'};  // unterminated fixed field
  ExpectAll({
      {u"プリンタが見つかりません", Format(u"%sが見つかりません", owned)},
      {u"ポート: USB001", Format(u"%s: %ws", view, u"USB001")},
      {u"[   ab][ab   ]", Format(u"[%5s][%-5s]", u"ab", u"ab")},
      {u"[ab]", Format(u"[%.2s]", u"abc")},
      {u"[a]", Format(u"[%.2s]", u"a😀")},  // never half a surrogate pair
      {u"TKW1", Format(u"%s", field)},
      {u"(null)", Format(u"%s", none)},
      {u"A  é😀", Format(u"%c%3c%c", u'A', 0xE9, 0x1F600)},
      {u"100% done", Format(u"%d%% done", 100)},
      {u"plain", Format(u"plain")},
  });
}

TEST(FormatTest, MismatchesShowAsMarkers) {
  // "%08l" gives only the incomplete marker, because the length modifier ends the string before
  // any conversion letter. An argument with no directive is ignored.
  ExpectAll({
      {u"port %!d(missing)", Format(u"port %d")},
      {u"%!d(text) %!s(integer)", Format(u"%d %s", u"x", 5)},
      {u"%!c(text)", Format(u"%c", u"x")},
      {u"%!c(range)", Format(u"%c", 0x110000)},
      {u"%!q(unknown) 2", Format(u"%q %d", 1, 2)},  // the bad one keeps its argument
      {u"%!f(unknown)", Format(u"%f")},
      {u"abc%!(incomplete)", Format(u"abc%")},
      {u"%!(incomplete)", Format(u"%08l", 1)},
      {u"1", Format(u"%d", 1, 2)},
  });
  // An enormous width is capped, so the output is 4096 units long.
  EXPECT_EQ(Format(u"%99999999999999999999999d", 1).size(), 4096u);
}

}  // namespace
}  // namespace zk::text
