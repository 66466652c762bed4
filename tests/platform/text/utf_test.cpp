#include "platform/text/utf.h"

#include <gtest/gtest.h>

#include <string>

namespace zk::text {
namespace {

constexpr char16_t kHigh = 0xD800;
constexpr char16_t kLow = 0xDC00;

TEST(UtfTest, ConvertsBothWaysAtEveryEncodingBoundary) {
  struct Case {
    std::string utf8;
    std::u16string utf16;
  };
  const Case cases[] = {
      {"", u""},
      {std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
      {"\x7F", u"\u007F"},
      {"\xC2\x80", u"\u0080"},
      {"\xDF\xBF", u"\u07FF"},
      {"\xE0\xA0\x80", u"\u0800"},
      {"\xED\x9F\xBF", u"\uD7FF"},
      {"\xEE\x80\x80", u"\uE000"},
      {"\xEF\xBF\xBF", u"\uFFFF"},
      {"\xF0\x90\x80\x80", u"\U00010000"},
      {"\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
      {"\xE3\x83\x97\xE3\x83\xAA\xE3\x83\xB3\xE3\x82\xBF", u"プリンタ"},
      {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", u"é€😀"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.utf8);
    EXPECT_EQ(Utf8ToUtf16(c.utf8), c.utf16);
    EXPECT_EQ(Utf16ToUtf8(c.utf16), c.utf8);
    EXPECT_EQ(FirstInvalidUtf8(c.utf8), std::nullopt);
    EXPECT_EQ(FirstInvalidUtf16(c.utf16), std::nullopt);
  }
}

TEST(UtfTest, ReportsInvalidUtf8AndWhere) {
  // Each bad sequence follows "ab", so it is reported at offset 2.
  const std::string bad[] = {
      "\x80",              // continuation byte without a lead
      "\xC0\x80",          // overlong NUL
      "\xC1\xBF",          // overlong
      "\xE0\x80\xAF",      // overlong three-byte form
      "\xF0\x80\x80\xAF",  // overlong four-byte form
      "\xED\xA0\x80",      // encoded high surrogate
      "\xED\xBF\xBF",      // encoded low surrogate
      "\xF4\x90\x80\x80",  // above U+10FFFF
      "\xF5\x80\x80\x80",  // lead byte that never occurs
      "\xFF",
      "\xE3\x41\x81",      // ASCII where a continuation belongs
      "\xE3\x83",          // truncated at the end
      "\xF0\x9F\x98",      // truncated four-byte form
  };
  for (const std::string& sequence : bad) {
    const std::string text = "ab" + sequence + "cd";
    SCOPED_TRACE(testing::PrintToString(text));
    EXPECT_EQ(Utf8ToUtf16(text), std::nullopt);
    EXPECT_EQ(FirstInvalidUtf8(text), 2u);
    EXPECT_EQ(Utf8ToUtf16("ab" + sequence), std::nullopt);
  }
}

TEST(UtfTest, ReportsUnpairedSurrogatesAndWhere) {
  struct Case {
    std::u16string text;
    std::size_t offset;
  };
  const Case cases[] = {
      {{u'a', kHigh}, 1},             // high surrogate at the end
      {{u'a', kHigh, u'b'}, 1},       // high surrogate before a non-surrogate
      {{u'a', kHigh, kHigh, kLow}, 1},  // two highs: only the second is paired
      {{u'a', kLow}, 1},              // lone low surrogate
      {{u'a', kLow, kHigh}, 1},       // pair in the wrong order
      {{kHigh, kLow, kLow}, 2},       // a good pair, then a lone low
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.text));
    EXPECT_EQ(Utf16ToUtf8(c.text), std::nullopt);
    EXPECT_EQ(FirstInvalidUtf16(c.text), c.offset);
  }
}

TEST(UtfTest, TruncationKeepsSurrogatePairsWhole) {
  const std::u16string text = u"ab😀c";  // a b D83D DE00 c
  EXPECT_EQ(TruncateUtf16(text, 2), u"ab");
  EXPECT_EQ(TruncateUtf16(text, 3), u"ab");
  EXPECT_EQ(TruncateUtf16(text, 4), u"ab😀");
  EXPECT_EQ(TruncateUtf16(text, 0), u"");
  EXPECT_EQ(TruncateUtf16(text, 99), text);
}

TEST(UtfTest, LogConversionsSpellOutInvalidUnits) {
  EXPECT_EQ(Narrow(u"プリンタ"), "プリンタ");
  EXPECT_EQ(Narrow(std::u16string{u'x', kHigh, u'y'}), "x\\uD800y");
  EXPECT_EQ(Widen("見つかりません"), u"見つかりません");
  EXPECT_EQ(Widen("x\xC0\x80y"), u"x\\xC0\\x80y");
}

}  // namespace
}  // namespace zk::text
