/*
 * Tests how a plan's entry numbers become a source name and destination path, how [Group] lines
 * split into a shortcut name and target, and how FileFinder lists a folder under a code page.
 * ResolveInstallEntry maps -1 to the program, 0 to the information file and 1 upward to the
 * [Install] entries. It writes sourceName and destPath into the plan and returns how the file is
 * used. ResolveGroupEntry does the same for shortcuts, numbered from 1. SetUp fills the plan
 * fields these read, without any file.
 */
#include "setup/installer/install_entries.h"

#include "setup/installer/file_finder.h"
#include "tests/setup/installer/installer_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace zk::installer::test {
namespace {

class InstallEntriesTest : public InstallerTest {
 protected:
  void SetUp() override {
    InstallerTest::SetUp();
    // The information file's name differs from the program's base name, which shows that it is
    // installed under the program's name.
    plan_.ownFileName = "install.exe";
    plan_.infFileName = "installJ.INF";
    plan_.installFolder = "C:\\Program Files\\App\\";
  }
};

// "W!" in either case sends the file to the Windows folder, and "S!" to System32 with
// kSystemFolder. Blanks after the comma are dropped. Numbers past the count, or below -1, give
// kNone and leave both fields empty instead of "stale".
TEST_F(InstallEntriesTest, ResolveInstallEntry) {
  plan_.entries = {"app.exe", "readme.txt,W!readme.txt", "drv.dll,S!drv.dll", "a.txt,  doc\\a.txt",
                   "b.txt,w!sub\\b.txt"};
  struct Case {
    int number;
    EntryUse use;
    const char* source;
    const char* dest;
  } const cases[] = {
      {-1, EntryUse::kDeletable, "install.exe", "C:\\Program Files\\App\\install.exe"},
      // The installed information file carries the program's own name.
      {0, EntryUse::kDeletable, "installJ.INF", "C:\\Program Files\\App\\install.INF"},
      {1, EntryUse::kDeletable, "app.exe", "C:\\Program Files\\App\\app.exe"},
      {2, EntryUse::kDeletable, "readme.txt", "C:\\Windows\\readme.txt"},
      {3, EntryUse::kSystemFolder, "drv.dll", "C:\\Windows\\System32\\drv.dll"},
      {4, EntryUse::kDeletable, "a.txt", "C:\\Program Files\\App\\doc\\a.txt"},
      {5, EntryUse::kDeletable, "b.txt", "C:\\Windows\\sub\\b.txt"},
      {6, EntryUse::kNone, "", ""},
      {-2, EntryUse::kNone, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    plan_.sourceName = plan_.destPath = "stale";
    EXPECT_EQ(ResolveInstallEntry(plan_, c.number), c.use);
    EXPECT_EQ(plan_.sourceName, c.source);
    EXPECT_EQ(plan_.destPath, c.dest);
  }
}

TEST_F(InstallEntriesTest, DestinationThatDoesNotFitIsNoEntry) {
  // "C:\" plus 240 bytes plus "\" is 244. The 24-byte name makes 268, past the limit, and the S!
  // name overflows System32 the same way. destPath is then cleared.
  plan_.installFolder = "C:\\" + std::string(240, 'f') + "\\";
  plan_.entries = {std::string(20, 'n') + ".txt", "a.txt,S!" + std::string(250, 's')};
  for (int number : {1, 2}) {
    plan_.destPath = "stale";
    EXPECT_EQ(ResolveInstallEntry(plan_, number), EntryUse::kNone);
    EXPECT_EQ(plan_.destPath, "");
  }
}

// The copy sequence's plan for two file entries: after the set-up step, the
// program, the information file and the two entries; then the shortcuts
// step, so the bar's range is 0..5 and it moves six times.
TEST_F(InstallEntriesTest, TwoEntriesGiveSixCopySteps) {
  WriteInf("[Install]\r\nTitle=App\r\nFolder=App\r\n1=app.exe\r\n2=lib\\core.dll\r\n");
  ASSERT_EQ(ReadInstallInf(plan_), std::nullopt);
  const int n = plan_.entryCount;
  ASSERT_EQ(n, 2);
  EXPECT_EQ(n + 3, 5);
  std::vector<std::string> copied;
  // step - 2 maps steps 1..4 onto the numbers -1..2.
  for (int step = 1; step <= n + 2; ++step) {
    ASSERT_EQ(ResolveInstallEntry(plan_, step - 2), EntryUse::kDeletable);
    copied.push_back(plan_.destPath);
  }
  EXPECT_EQ(copied, (std::vector<std::string>{
                        "C:\\Program Files\\App\\install.exe", "C:\\Program Files\\App\\install.INF",
                        "C:\\Program Files\\App\\app.exe", "C:\\Program Files\\App\\lib\\core.dll"}));
}

TEST_F(InstallEntriesTest, ResolveGroupEntry) {
  // The target keeps everything after the first comma, so ",/r" stays in destPath. GroupTarget
  // cuts at a comma or '?' and trims blanks. "NoComma" succeeds with both fields empty, while
  // number 4, past the list, and 0 both fail.
  plan_.groups = {"Manual,doc\\manual.pdf", "Uninstall,install.exe,/r", "NoComma"};
  EXPECT_TRUE(ResolveGroupEntry(plan_, 1));
  EXPECT_EQ(plan_.sourceName, "Manual");
  EXPECT_EQ(plan_.destPath, "C:\\Program Files\\App\\doc\\manual.pdf");
  EXPECT_TRUE(ResolveGroupEntry(plan_, 2));
  EXPECT_EQ(plan_.sourceName, "Uninstall");
  EXPECT_EQ(plan_.destPath, "C:\\Program Files\\App\\install.exe,/r");
  EXPECT_EQ(GroupTarget("install.exe ,/r", 932), "install.exe");
  EXPECT_EQ(GroupTarget(" doc\\a.pdf ?1=a.ico?d!Data", 932), "doc\\a.pdf");
  EXPECT_TRUE(ResolveGroupEntry(plan_, 3));
  EXPECT_EQ(plan_.sourceName, "");
  EXPECT_EQ(plan_.destPath, "");
  EXPECT_FALSE(ResolveGroupEntry(plan_, 4));
  EXPECT_FALSE(ResolveGroupEntry(plan_, 0));
}

TEST_F(InstallEntriesTest, FileFinderListsAFolderOnce) {
  WriteFile(u"C:\\Src\\a.txt", "a");
  WriteFile(u"C:\\Src\\Sub\\b.txt", "b");
  WriteFile(u"C:\\Src\\\u30BD.txt", "so");  // CP932 "\x83\x5C.txt"
  // Sorting makes the check independent of the order in which the search returns names.
  const auto list = [](FileFinder& finder, std::string_view folder) {
    std::vector<std::pair<std::string, bool>> found;
    for (bool more = finder.First(folder); more; more = finder.Next()) {
      found.emplace_back(finder.Entry().name, finder.Entry().isFolder);
    }
    std::sort(found.begin(), found.end());
    return found;
  };
  FileFinder finder(932);
  // A lowercase folder name still finds the entries. After the end Next stays false, and Close may
  // be called twice.
  EXPECT_EQ(list(finder, "c:\\src"), (std::vector<std::pair<std::string, bool>>{
                                         {".", true}, {"..", true}, {"Sub", true}, {"a.txt", false},
                                         {"\x83\x5C.txt", false}}));
  EXPECT_FALSE(finder.Next());
  finder.Close();
  finder.Close();
  EXPECT_FALSE(finder.First("C:\\Missing"));

  // In code page 1252 the name has no spelling: it reads as "?", as the
  // system's ANSI search gives it, so that a copy of it fails visibly.
  FileFinder western(1252);
  EXPECT_EQ(list(western, "C:\\Src").back(), (std::pair<std::string, bool>{"a.txt", false}));
  EXPECT_EQ(list(western, "C:\\Src").front(), (std::pair<std::string, bool>{".", true}));
  EXPECT_EQ(list(western, "C:\\Src").at(2), (std::pair<std::string, bool>{"?.txt", false}));

  // "." and ".." count as dot entries, and so does "..x". ".x", "x." and "" do not.
  for (const auto& [name, dot] : {std::pair{".", true}, {"..", true}, {"..x", true}, {".x", false}, {"x.", false},
                                  {"", false}}) {
    EXPECT_EQ(FileFinder::IsDotEntry(name), dot) << name;
  }
}

}  // namespace
}  // namespace zk::installer::test
