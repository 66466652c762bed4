// Lookups and edits of INI text, without files.
#include "platform/profile/ini_document.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using zk::profile::IniDocument;

// Both lookup tests parse this text. It has a comment, a key before any header, padded names,
// quoted values, a value holding '=', a repeated key, an indented comment, a header with stray
// text after it, and [MAIN] repeating [Main].
constexpr std::u16string_view kText =
    u"; comment=not a key\r\n"
    u"orphan=outside any section\r\n"
    u"[Main]\r\n"
    u"  Name  =  spaced value  \r\n"
    u"quoted=\"  kept inside  \"\r\n"
    u"single='x'\r\n"
    u"half=\"open\r\n"
    u"lone=\"\r\n"
    u"equals=a=b\r\n"
    u"name=second\r\n"
    u"  ;commented=1\r\n"
    u"[ other ] trailing text\r\n"
    u"k=other\r\n"
    u"[MAIN]\r\n"
    u"later=from the repeated section\r\n"
    u"NAME=third\r\n";

// Rules traced: names match in any case, and blanks around names and values go. A closed pair of
// double or single quotes is stripped, while a lone or unclosed quote is kept. Only the first '='
// splits. ';' lines are never keys, even when indented. Text after ']' is ignored, and [MAIN]'s
// keys answer for [Main].
TEST(IniDocumentTest, ValuesFollowTheProfileRules) {
  const IniDocument document = IniDocument::Parse(kText);
  struct Case {
    std::u16string_view section, key;
    std::optional<std::u16string> value;
  };
  const Case cases[] = {
      {u"main", u"NAME", u"spaced value"},  // case and blanks; the first duplicate wins
      {u"Main", u"quoted", u"  kept inside  "},
      {u"Main", u"single", u"x"},
      {u"Main", u"half", u"\"open"},
      {u"Main", u"lone", u"\""},
      {u"Main", u"equals", u"a=b"},
      {u"Main", u"later", u"from the repeated section"},
      {u"Main", u";commented", std::nullopt},
      {u"Main", u"comment", std::nullopt},
      {u"Main", u"orphan", std::nullopt},
      {u"other", u"k", u"other"},
      {u"Main", u"k", std::nullopt},
      {u"missing", u"k", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(document.Value(c.section, c.key), c.value) << std::string(c.key.begin(), c.key.end());
  }
}

TEST(IniDocumentTest, NamesAreListedOnceInFileOrder) {
  const IniDocument document = IniDocument::Parse(kText);
  // [MAIN] adds no section name. Its 'NAME' and [Main]'s second 'name' add no key, while its
  // 'later' follows [Main]'s own keys.
  EXPECT_EQ(document.SectionNames(), (std::vector<std::u16string>{u"Main", u"other"}));
  EXPECT_EQ(document.KeyNames(u"main"), (std::vector<std::u16string>{u"Name", u"quoted", u"single", u"half", u"lone",
                                                                     u"equals", u"later"}));
  EXPECT_TRUE(document.KeyNames(u"missing").empty());
}

TEST(IniDocumentTest, EditsKeepEveryOtherLine) {
  IniDocument document = IniDocument::Parse(u"; head\r\n[A]\r\nx = 1 ; not a comment\r\ny=2\r\n\r\n[B]\r\nz=3\r\n");
  document.Set(u"a", u"X", u"10");   // replaced in place, spelling kept
  document.Set(u"A", u"new", u"n");  // after the section's last key
  document.Set(u"C", u"c", u"");     // a new section at the end
  document.DeleteKey(u"b", u"Z");
  // Set keeps the line through '=' and replaces the rest, ' ; not a comment' included. The new key
  // goes before [A]'s blank line, and [C] is written after a blank line of its own.
  EXPECT_EQ(document.Serialize(), u"; head\r\n[A]\r\nx =10\r\ny=2\r\nnew=n\r\n\r\n[B]\r\n\r\n[C]\r\nc=\r\n");
  document.DeleteSection(u"a");
  // [A]'s trailing blank line went with the section.
  EXPECT_EQ(document.Serialize(), u"; head\r\n[B]\r\n\r\n[C]\r\nc=\r\n");
}

TEST(IniDocumentTest, RepeatedSectionsAreAllDeleted) {
  // Bare line feeds come back as CR LF, and [s] is deleted along with [S].
  IniDocument document = IniDocument::Parse(u"[S]\na=1\n[T]\nb=2\n[s]\na=3\n");
  document.DeleteSection(u"S");
  EXPECT_EQ(document.Value(u"S", u"a"), std::nullopt);
  EXPECT_EQ(document.Serialize(), u"[T]\r\nb=2\r\n");
}

// Every lookup of an edited document answers as the same text parsed afresh.
TEST(IniDocumentTest, LookupsFollowEveryEdit) {
  IniDocument document = IniDocument::Parse(u"[A]\r\nx=1\r\n[B]\r\ny=2\r\n[a]\r\nX=3\r\nz=4\r\n");
  // Checks every answer of the edited document against a fresh parse of its own Serialize output,
  // so an edit whose written text reparses differently fails at the named step. The probe 'd=X'
  // only exists once a header-like key is written.
  const auto sameAsParsed = [&](const char* step) {
    const IniDocument parsed = IniDocument::Parse(document.Serialize());
    EXPECT_EQ(document.SectionNames(), parsed.SectionNames()) << step;
    for (const std::u16string_view section : {u"A", u"b", u"C", u"d=X"}) {
      EXPECT_EQ(document.KeyNames(section), parsed.KeyNames(section)) << step;
      EXPECT_EQ(document.Entries(section), parsed.Entries(section)) << step;
      for (const std::u16string_view key : {u"x", u"Y", u"z", u"w", u"new"}) {
        EXPECT_EQ(document.Value(section, key), parsed.Value(section, key)) << step;
      }
    }
  };
  sameAsParsed("parsed");
  document.Set(u"a", u"new", u"n");
  sameAsParsed("key added");
  document.Append(u"B", u"y", u"again");
  sameAsParsed("duplicate appended");
  document.DeleteKey(u"A", u"x");
  sameAsParsed("first duplicate deleted");
  EXPECT_EQ(document.Value(u"A", u"x"), u"3");
  document.Set(u"C", u"w", u"c");
  sameAsParsed("section added");
  document.Append(u"a", u"z", u"first now");  // before the later section's z
  sameAsParsed("earlier duplicate appended");
  EXPECT_EQ(document.Value(u"A", u"z"), u"first now");
  document.Set(u"B", u"[D", u"x");  // a key line that reads as a header
  sameAsParsed("header-like key");
  document.Set(u"C]tail", u"y", u"5");  // a header that reads as [C]
  sameAsParsed("header-like section");
  document.DeleteSection(u"a");
  sameAsParsed("section deleted");
  // The key '[D' reparsed as section 'D=x', and the header 'C]tail' merged into [C].
  EXPECT_EQ(document.SectionNames(), (std::vector<std::u16string>{u"B", u"D=x", u"C"}));
}

}  // namespace
