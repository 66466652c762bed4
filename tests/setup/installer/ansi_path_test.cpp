/*
 * Tests the path helpers that work on multibyte strings under a given code page. Each search,
 * split and edit must step over a double-byte character as one unit, so under code page 932 a
 * trail byte of 0x5C is not taken for a separator. Under 1252 the same bytes are two single-byte
 * characters, and 0x5C there is a backslash. Table tests pass the same paths to every helper. The
 * length tests check that a result must fit in kMaxPath together with its NUL, and that an edit
 * that fails leaves the path as it was.
 */
#include "setup/installer/ansi_path.h"

#include <gtest/gtest.h>

#include <string>

namespace zk::installer {
namespace {

constexpr unsigned kJapanese = 932;
constexpr unsigned kWestern = 1252;

// "表" and "ソ" end in the trail byte 0x5C, the backslash; "ｱ" is one byte.
#define HYO "\x95\x5C"
#define SO "\x83\x5C"

// One path and what each search should find in it. first, last, root and extension are byte
// offsets, with npos where there is none. leaf is the name after the last separator.
struct SearchCase {
  const char* path;
  unsigned codePage;
  std::size_t first;
  std::size_t last;
  std::size_t root;
  const char* leaf;
  std::size_t extension;
};

TEST(AnsiPathTest, SearchesStepOverDoubleByteCharacters) {
  // Worked example: in "C:\Soft\app.exe" the backslashes sit at 2 and 7, the root ends at the
  // backslash after the drive (2), and the dot of ".exe" is at 11. The drive colon of "C:name"
  // counts as the separator at 1 but gives no root. A UNC path's root ends at the backslash after
  // the share, here 11. A dot in a leading-dot leaf or before the last separator is no extension.
  const SearchCase cases[] = {
      {"C:\\Soft\\app.exe", kJapanese, 2, 7, 2, "app.exe", 11},
      {HYO, kJapanese, npos, npos, npos, HYO, npos},
      {"C:\\" HYO "\\" SO, kJapanese, 2, 5, 2, SO, npos},
      {"C:\\" SO ".txt", kJapanese, 2, 2, 2, SO ".txt", 5},
      {"C:\\a/" HYO "." SO, kJapanese, 2, 4, 2, HYO "." SO, 7},
      // In code page 1252 the same bytes are two characters each.
      {"C:\\" HYO, kWestern, 2, 4, 2, "", npos},
      {"C:name", kJapanese, 1, 1, npos, "name", npos},
      {"\\\\srv\\share\\x", kJapanese, 0, 11, 11, "x", npos},
      {"\\\\srv\\share", kJapanese, 0, 5, npos, "share", npos},
      {"\\" HYO, kJapanese, 0, 0, 0, HYO, npos},
      {"a\\.profile", kJapanese, 1, 1, npos, ".profile", npos},
      {"a\\..", kJapanese, 1, 1, npos, "..", npos},
      {"a.b\\c", kJapanese, 3, 3, npos, "c", npos},
      // A lead byte at the very end stands alone.
      {"a\\\x95", kJapanese, 1, 1, npos, "\x95", npos},
  };
  for (const SearchCase& c : cases) {
    SCOPED_TRACE(c.path);
    // Every helper is called on its own with the same path and code page, so one wrong result does
    // not hide another.
    EXPECT_EQ(FirstSeparator(c.path, c.codePage), c.first);
    EXPECT_EQ(LastSeparator(c.path, c.codePage), c.last);
    EXPECT_EQ(RootEnd(c.path, c.codePage), c.root);
    EXPECT_EQ(LeafName(c.path, c.codePage), c.leaf);
    EXPECT_EQ(ExtensionOf(c.path, c.codePage), c.extension);
  }
}

TEST(AnsiPathTest, TrailByteIsNeitherSeparatorNorReplaced) {
  // Replacing backslash and then slash must leave the trail byte inside SO alone. Only the two
  // real separators become '_'.
  std::string key = "My/" SO "\\App";
  ReplaceChar(key, '\\', '_', kJapanese);
  ReplaceChar(key, '/', '_', kJapanese);
  EXPECT_EQ(key, "My_" SO "_App");
  EXPECT_FALSE(EndsWithSeparator("C:\\" SO, kJapanese));
  EXPECT_TRUE(EndsWithSeparator("C:\\" SO "\\", kJapanese));
  // Under 1252 the last byte of SO is a plain backslash, so the same path does end with a
  // separator.
  EXPECT_TRUE(EndsWithSeparator("C:\\" SO, kWestern));

  std::string path = "C:\\" SO;
  // AppendPath adds a separator only when the path does not already end with one, judged per
  // character. "C:\a\" therefore takes no second backslash.
  ASSERT_TRUE(AppendPath(path, "x", kJapanese));
  EXPECT_EQ(path, "C:\\" SO "\\x");
  path = "C:\\a\\";
  ASSERT_TRUE(AppendPath(path, "x", kJapanese));
  EXPECT_EQ(path, "C:\\a\\x");
}

// An extension is replaced only when the leaf has one; otherwise ".INF" is appended. A dot in a
// folder name, or the leading dot of ".hidden", is no extension.
TEST(AnsiPathTest, ChangeExtensionReplacesOrAppends) {
  struct Case {
    const char* path;
    const char* result;
  } const cases[] = {
      {"C:\\Setup\\install.exe", "C:\\Setup\\install.INF"},
      {"C:\\Setup\\install", "C:\\Setup\\install.INF"},
      {"C:\\Set.up\\install", "C:\\Set.up\\install.INF"},
      {"C:\\Setup\\.hidden", "C:\\Setup\\.hidden.INF"},
      {"C:\\" HYO ".exe", "C:\\" HYO ".INF"},
  };
  for (const Case& c : cases) {
    std::string path = c.path;
    ASSERT_TRUE(ChangeExtension(path, "INF", kJapanese));
    EXPECT_EQ(path, c.result);
  }
}

TEST(AnsiPathTest, PathsThatDoNotFitFailUncut) {
  // "C:\" plus 250 bytes is 253 bytes. Appending "\0123456789" would make 264 and changing the
  // extension would make 265. Both exceed the limit, so both return false and must leave the path
  // untouched.
  std::string path = "C:\\" + std::string(250, 'a');
  const std::string before = path;
  EXPECT_FALSE(AppendPath(path, "0123456789", kJapanese));
  EXPECT_EQ(path, before);
  EXPECT_FALSE(ChangeExtension(path, "INFORMATION", kJapanese));
  EXPECT_EQ(path, before);
  path = "C:\\" + std::string(250, 'a');
  // 253 bytes plus "\12345" makes 259, one less than kMaxPath. One more byte is too long for
  // FullPath, which then gives nullopt.
  EXPECT_TRUE(AppendPath(path, "12345", kJapanese));  // 259 bytes and the NUL
  EXPECT_EQ(path.size(), kMaxPath - 1);
  EXPECT_EQ(FullPath(path + "x", {}, kJapanese), std::nullopt);
}

// FullPath turns '/' into '\', collapses doubled separators and drops "." parts. ".." removes one
// level but never goes past the root. A relative path takes the current folder, and a rooted one
// takes only its drive. A relative path with no current folder has no full path.
TEST(AnsiPathTest, FullPathResolvesDotsAndSeparators) {
  struct Case {
    const char* path;
    const char* current;
    std::optional<std::string> full;
  } const cases[] = {
      {"C:\\Soft\\", "", "C:\\Soft"},
      {"C:\\", "", "C:\\"},
      {"c:/a//b/./c/../d", "", "c:\\a\\b\\d"},
      {"C:\\..\\..\\x", "", "C:\\x"},
      {"sub\\file", "D:\\Apps\\X\\", "D:\\Apps\\X\\sub\\file"},
      {"\\top", "D:\\Apps", "D:\\top"},
      {"C:\\" SO "\\..", "", "C:\\"},
      {"C:\\" SO "\\.", "", "C:\\" SO},
      {"relative", "", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(FullPath(c.path, c.current, kJapanese), c.full);
  }
}

// A quoted first token runs to the closing quote, or to the end when there is none. An unquoted
// one stops at the first space. Leading blanks are skipped in both cases. Trim removes spaces,
// tabs and line ends from both ends.
TEST(AnsiPathTest, FirstTokenAndTrim) {
  EXPECT_EQ(FirstToken("  \"C:\\Program Files\\App\\install.exe\" /r"), "C:\\Program Files\\App\\install.exe");
  EXPECT_EQ(FirstToken("C:\\App\\install.exe /r"), "C:\\App\\install.exe");
  EXPECT_EQ(FirstToken("\"unterminated"), "unterminated");
  EXPECT_EQ(FirstToken(""), "");
  EXPECT_EQ(Trim(" \t a b \r\n"), "a b");
  EXPECT_EQ(Trim("   "), "");
}

// Only paths that name something below their base count. A part that is exactly "..", "..." or "..
// " rejects the path, while "..foo" is an ordinary name. An empty path, one made only of "."
// parts, a rooted path, a drive-relative path and a UNC path are all rejected. The SO case shows
// that its trail byte does not split the name.
TEST(AnsiPathTest, ContainedRelativePaths) {
  struct Case {
    const char* path;
    bool contained;
  } const cases[] = {
      {"app.exe", true},
      {"doc\\manual.pdf", true},
      {"a/./b", true},
      {"..foo\\x", true},
      {SO "\\x", true},
      {"", false},
      {".", false},
      {"./.\\", false},
      {"..\\x", false},
      {"a\\..\\..\\x", false},
      {"a/..", false},
      {"a\\...\\x", false},
      {"a\\.. \\x", false},
      {"\\Windows\\x", false},
      {"/x", false},
      {"C:\\x", false},
      {"C:x", false},
      {"\\\\srv\\share\\x", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(IsContainedRelativePath(c.path, kJapanese), c.contained);
  }
}

}  // namespace
}  // namespace zk::installer
