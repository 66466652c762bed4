/*
 * Tests conversion between UTF-16 and ANSI code pages. The strict conversions return nullopt for
 * any character or byte the code page cannot represent. The Replacing variants put a default
 * character in its place instead. IsLeadByte reports which bytes start a double-byte character.
 * Code pages other than the two named here are chosen by number, and a number the converter does
 * not know makes strict conversion fail.
 */
#include "platform/text/ansi.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace zk::text {
namespace {

constexpr unsigned kJapanese = 932;
constexpr unsigned kWestern = 1252;

const std::u16string kNotFound = u"プリンタが見つかりません";
// 24 bytes for the 12 characters of kNotFound, two bytes for each.
const std::string kNotFound932 =
    "\x83\x76\x83\x8A\x83\x93\x83\x5E\x82\xAA\x8C\xA9"
    "\x82\xC2\x82\xA9\x82\xE8\x82\xDC\x82\xB9\x82\xF1";

TEST(AnsiTest, Cp932RoundTripsJapaneseText) {
  const std::optional<std::string> ansi = Utf16ToAnsi(kNotFound, kJapanese);
  ASSERT_TRUE(ansi);
  EXPECT_EQ(ansi->substr(0, 2), "\x83\x76");    // プ
  // 見 is the sixth character, so its two bytes start at offset 10.
  EXPECT_EQ(ansi->substr(10, 2), "\x8C\xA9");   // 見
  EXPECT_EQ(*ansi, kNotFound932);
  EXPECT_EQ(AnsiToUtf16(kNotFound932, kJapanese), kNotFound);
}

TEST(AnsiTest, Cp932KeepsSingleBytesAndEmbeddedNul) {
  // The length is given explicitly so the NUL at index 4 is kept, and it must survive conversion
  // both ways; empty input converts to empty output rather than failing.
  const std::string ansi("C:\\a\0\xB1", 6);  // 0xB1: half-width katakana A
  const std::u16string text(u"C:\\a\0ｱ", 6);
  EXPECT_EQ(AnsiToUtf16(ansi, kJapanese), text);
  EXPECT_EQ(Utf16ToAnsi(text, kJapanese), ansi);
  EXPECT_EQ(AnsiToUtf16("", kJapanese), u"");
  EXPECT_EQ(Utf16ToAnsi(u"", kJapanese), "");
}

TEST(AnsiTest, Cp1252RoundTripsLatinAndEuro) {
  EXPECT_EQ(Utf16ToAnsi(u"é€", kWestern), "\xE9\x80");
  EXPECT_EQ(AnsiToUtf16("\xE9\x80", kWestern), u"é€");
}

TEST(AnsiTest, OtherCodePagesMapByNumber) {
  EXPECT_EQ(AnsiToUtf16("\x81", 437), u"ü");
  EXPECT_EQ(Utf16ToAnsi(u"ü", 437), "\x81");
  // 99999 is no code page the converter knows, so both directions fail.
  EXPECT_EQ(AnsiToUtf16("a", 99999), std::nullopt);
  EXPECT_EQ(Utf16ToAnsi(u"a", 99999), std::nullopt);
}

TEST(AnsiTest, RefusesCharactersTheCodePageLacks) {
  struct Case {
    std::u16string text;
    unsigned codePage;
  };
  // Lone surrogates are refused in either code page: a high unit with no low after it, or a low
  // unit with no high before it.
  const Case cases[] = {
      {u"Printer é", kJapanese},
      {u"€", kJapanese},
      {u"한국어", kJapanese},
      {u"C:\u00A5temp", kJapanese},  // iconv would quietly turn the yen sign into '\'
      {u"プリンタ", kWestern},
      {u"\u0100", kWestern},
      {std::u16string{u'a', char16_t{0xD800}}, kJapanese},
      {std::u16string{char16_t{0xDC00}, u'a'}, kWestern},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Utf16ToAnsi(c.text, c.codePage), std::nullopt) << c.codePage;
  }
}

TEST(AnsiTest, RefusesBytesThatAreNoCharacter) {
  EXPECT_EQ(AnsiToUtf16("ab\x83", kJapanese), std::nullopt);      // lead byte at the end
  EXPECT_EQ(AnsiToUtf16("\x83\x20", kJapanese), std::nullopt);    // bad trail byte
  EXPECT_EQ(AnsiToUtf16("a\x81z", kWestern), std::nullopt);       // undefined in 1252
}

TEST(AnsiTest, ReplacingPutsTheDefaultCharacterForEachByteThatIsNone) {
  struct Case {
    std::string ansi;
    unsigned codePage;
    std::u16string text;
  };
  // An invalid sequence becomes U+30FB in 932, and '?' in 1252 or in an unknown page. "\x83\x20"
  // gives U+30FB and then the space, so a bad trail byte is read as a character of its own and not
  // swallowed. The final "\x96\xBC" still decodes as U+540D.
  const Case cases[] = {
      {kNotFound932, kJapanese, kNotFound},
      {"ab\x83", kJapanese, u"ab\u30FB"},
      {"\x83\x20\x96\xBC", kJapanese, u"\u30FB \u540D"},
      {"\x81\x7F\x81\x40", kJapanese, u"\u30FB\x7F\u3000"},  // the next lead byte starts a character
      {"a\x81z", kWestern, u"a?z"},
      {"a\xE9", 99999, u"a?"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AnsiToUtf16Replacing(c.ansi, c.codePage), c.text) << c.codePage << " " << c.ansi;
  }
}

// Eight threads each run 500 conversions, alternating between the two code pages. Each thread
// writes only its own failures slot, so no lock is needed, and any nonzero count shows conversions
// interfering.
TEST(AnsiTest, ThreadsConvertAtTheSameTime) {
  std::vector<std::thread> threads;
  std::vector<int> failures(8, 0);
  for (std::size_t t = 0; t < failures.size(); ++t) {
    threads.emplace_back([t, &failures] {
      for (int i = 0; i < 500; ++i) {
        const bool japanese = (t + i) % 2 == 0;
        if (japanese ? Utf16ToAnsi(kNotFound, kJapanese) != kNotFound932
                     : AnsiToUtf16("\xE9\x80", kWestern) != u"é€") {
          ++failures[t];
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int count : failures) EXPECT_EQ(count, 0);
}

TEST(AnsiTest, LeadBytesOfDoubleByteCodePages) {
  struct Case {
    unsigned char byte;
    unsigned codePage;
    bool lead;
  } const cases[] = {
      {0x81, kJapanese, true},  {0x9F, kJapanese, true},  {0xE0, kJapanese, true}, {0xFC, kJapanese, true},
      {0x80, kJapanese, false}, {0xA0, kJapanese, false}, {0xB1, kJapanese, false},  // half-width katakana
      {0xFD, kJapanese, false}, {0x5C, kJapanese, false}, {0x83, kWestern, false},   {0xFE, 936, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsLeadByte(c.byte, c.codePage), c.lead) << int(c.byte) << " in " << c.codePage;
  }
}

TEST(AnsiTest, ReplacingConversionKeepsWholeCharacters) {
  // U+30BD encodes with trail byte 0x5C, the ASCII backslash, and is kept whole; é, which 932
  // lacks, becomes '?'.
  EXPECT_EQ(Utf16ToAnsiReplacing(u"a\u30BD\u00E9", kJapanese), "a\x83\x5C?");
  // With a limit of 3 bytes only one two-byte character fits; the second is dropped whole instead
  // of leaving a lone lead byte.
  EXPECT_EQ(Utf16ToAnsiReplacing(u"\u30BD\u30BD", kJapanese, 3), "\x83\x5C");
  // A lone high surrogate is one unit and becomes a single '?'.
  EXPECT_EQ(Utf16ToAnsiReplacing(std::u16string(1, u'\xD800'), kWestern), "?");
}

}  // namespace
}  // namespace zk::text
