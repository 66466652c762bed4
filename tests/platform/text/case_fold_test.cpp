/*
 * Tests case-insensitive comparison that folds ASCII and Latin-1 letters to upper case.
 * EqualsNoCase and CompareNoCase agree on equality, and ordering follows the folded code units.
 * LessNoCase lets an ordered map treat differently cased names as one key.
 */
#include "platform/text/case_fold.h"

#include <gtest/gtest.h>

#include <map>

namespace zk::text {
namespace {

TEST(CaseFoldTest, EqualityFoldsAsciiAndLatin1Only) {
  struct Case {
    std::u16string_view a;
    std::u16string_view b;
    bool equal;
  };
  // ÿ folds to U+0178 although that capital lies outside Latin-1; ß is not expanded to SS, and ×
  // and ÷ are not a case pair.
  const Case cases[] = {
      {u"SYSTEM\\CurrentControlSet", u"system\\currentcontrolset", true},
      {u"Résumé àÞ", u"RÉSUMÉ Àþ", true},
      {u"ÿ", u"\u0178", true},
      {u"", u"", true},
      {u"abc", u"abd", false},
      {u"abc", u"abcd", false},
      {u"\u00D7", u"\u00F7", false},  // multiplication and division signs
      {u"ß", u"SS", false},
      {u"ａ", u"Ａ", false},  // full-width letters are beyond Latin-1
      {u"[", u"{", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EqualsNoCase(c.a, c.b), c.equal) << testing::PrintToString(std::u16string(c.a));
    EXPECT_EQ(CompareNoCase(c.a, c.b) == 0, c.equal);
  }
}

TEST(CaseFoldTest, OrdersAfterUpperCaseFolding) {
  // Folding to capitals puts '_' (0x5F) after letters (A = 0x41).
  EXPECT_LT(CompareNoCase(u"a", u"_"), 0);
  EXPECT_GT(CompareNoCase(u"_", u"A"), 0);
  // A proper prefix orders first, whatever the case.
  EXPECT_LT(CompareNoCase(u"port", u"PORT1"), 0);
  EXPECT_GT(CompareNoCase(u"PORT1", u"port"), 0);
  EXPECT_EQ(FoldCase(u"Tkw10pm64.dll é"), u"TKW10PM64.DLL É");
}

TEST(CaseFoldTest, MapFindsNamesInAnyCase) {
  std::map<std::u16string, int, LessNoCase> keys;
  keys[u"Printers"] = 1;
  // The assignment finds the existing key, so it overwrites the value and the map keeps the first
  // spelling, "Printers".
  keys[u"PRINTERS"] = 2;  // the same key
  keys[u"Ports"] = 3;
  EXPECT_EQ(keys.size(), 2u);
  // Calling find with a u16string_view needs LessNoCase to be transparent, since a view does not
  // convert implicitly to a u16string.
  EXPECT_EQ(keys.find(std::u16string_view(u"printers"))->second, 2);
  EXPECT_EQ(keys.count(u"PORTS"), 1u);
}

}  // namespace
}  // namespace zk::text
