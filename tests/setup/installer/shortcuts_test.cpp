// Shortcuts made from [Group] entries and read back from their files: the
// target syntax, the uninstall item, icon and working-folder parts, the
// desktop shortcut, removal through empty parents, and the Start-menu
// folders the shortcut page offers.
#include "setup/installer/shell_link.h"
#include "setup/installer/shortcuts.h"
#include "tests/setup/installer/session_fixture.h"

namespace zk::installer::test {
namespace {

// Builds each plan from a fresh INF and reads back the .lnk files that MakeShortcuts writes under
// the plan's menu folder.
class ShortcutsTest : public SessionTest {
 protected:
  // A plan installed at C:\Program Files\App with these [Group] entries.
  void PlanWithGroups(const std::string& groups, std::string_view extra = {}) {
    // Every INF names app.exe as entry 1 under Title=App and Folder=App, so the desktop link's
    // target and the install folder are the same in each test. `extra` is joined straight before
    // the "[Group]" header, so it must end in a newline.
    WritePackage("[Install]\nTitle=App\nFolder=App\n1=app.exe\n" + std::string(extra) + "[Group]\n" +
                 std::string(groups));
    ASSERT_TRUE(ReadPlan());
  }

  // The path is the plan's narrow menuFolder widened, a backslash, the name and ".lnk". An empty
  // optional means LoadShellLink could not read the file, so tests ASSERT on it before
  // dereferencing.
  std::optional<ShellLink> MenuLink(std::u16string_view name) {
    return LoadShellLink(text::Widen(session_.plan.menuFolder) + u"\\" + std::u16string(name) + u".lnk");
  }
};

// Entry 2 traces as "Run,app.exe , -fast", giving target app.exe and arguments "-fast": the spaces
// around the second comma are not kept. Entry 1 has no third field, so its arguments are empty.
// Its name doubles as the description, and the working folder is the install folder with its
// trailing backslash.
TEST_F(ShortcutsTest, AGroupEntryBecomesALinkToItsTargetInTheInstallFolder) {
  PlanWithGroups("1=Manual,doc\\manual.pdf\n2=Run,app.exe , -fast\n");
  MakeShortcuts(session_, ShortcutKind::kStartMenu, false);
  const auto manual = MenuLink(u"Manual");
  ASSERT_TRUE(manual);
  EXPECT_EQ(Utf8(manual->target), "C:\\Program Files\\App\\doc\\manual.pdf");
  EXPECT_EQ(Utf8(manual->workingFolder), "C:\\Program Files\\App\\");
  EXPECT_EQ(Utf8(manual->description), "Manual");
  EXPECT_TRUE(manual->arguments.empty());
  const auto run = MenuLink(u"Run");
  ASSERT_TRUE(run);
  EXPECT_EQ(Utf8(run->target), "C:\\Program Files\\App\\app.exe");
  EXPECT_EQ(Utf8(run->arguments), "-fast");
}

// ',' and '?' separate an entry's fields. Here they also sit in Folder, and the expected target
// shows that only the entry's own text is split before the install folder is put in front. "?0"
// names icon 0 of the target itself.
TEST_F(ShortcutsTest, ACommaOrQuestionMarkInTheInstallFolderDoesNotCutTheTarget) {
  WritePackage("[Install]\nTitle=App\nFolder=Vendor, Inc?\\App\n1=app.exe\n[Group]\n1=Run,app.exe?0,-x\n");
  ASSERT_TRUE(ReadPlan());
  MakeShortcuts(session_, ShortcutKind::kStartMenu, false);
  const auto run = MenuLink(u"Run");
  ASSERT_TRUE(run);
  EXPECT_EQ(Utf8(run->target), "C:\\Program Files\\Vendor, Inc?\\App\\app.exe");
  EXPECT_EQ(Utf8(run->iconFile), "C:\\Program Files\\Vendor, Inc?\\App\\app.exe");
  EXPECT_EQ(Utf8(run->arguments), "-x");
}

// The first plan's "/R" leaves uninstallItemName empty. The second, "INSTALL.EXE,/r", sets it to
// the entry's name, so the program's name matches in any case while the switch must be exactly
// "/r".
TEST_F(ShortcutsTest, OnlyTheProgramWithExactlySlashRIsTheUninstallItem) {
  PlanWithGroups("1=Remove App,install.exe,/R\n");
  MakeShortcuts(session_, ShortcutKind::kStartMenu, false);
  EXPECT_TRUE(session_.plan.uninstallItemName.empty());
  PlanWithGroups("1=Remove App,INSTALL.EXE,/r\n");
  MakeShortcuts(session_, ShortcutKind::kStartMenu, false);
  EXPECT_EQ(session_.plan.uninstallItemName, "Remove App");
}

TEST_F(ShortcutsTest, IconPartsNameTheTargetAFileInTheInstallFolderOrARootedFile) {
  struct Case {
    const char* group;
    int index;
    const char* file;
  };
  // After '?', a bare number is an icon index into the target. "n=file" gives the index and an
  // icon file, placed under the install folder unless it is rooted. With several parts, the last
  // one wins: "?3?2=b.ico" ends at 2 and b.ico. The target never changes.
  const Case cases[] = {
      {"1=A,app.exe?0\n", 0, "C:\\Program Files\\App\\app.exe"},
      {"1=A,app.exe?1=app.ico\n", 1, "C:\\Program Files\\App\\app.ico"},
      {"1=A,app.exe?1=C:\\Icons\\a.ico\n", 1, "C:\\Icons\\a.ico"},
      {"1=A,app.exe?3?2=b.ico\n", 2, "C:\\Program Files\\App\\b.ico"},  // the last wins
  };
  // Each case rewrites the INF and rereads the plan into the same session_, and the link A is made
  // again over the last case's file.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.group);
    PlanWithGroups(c.group);
    MakeShortcuts(session_, ShortcutKind::kStartMenu, false);
    const auto link = MenuLink(u"A");
    ASSERT_TRUE(link);
    EXPECT_EQ(link->iconIndex, c.index);
    EXPECT_EQ(Utf8(link->iconFile), c.file);
    EXPECT_EQ(Utf8(link->target), "C:\\Program Files\\App\\app.exe");
  }
}

// The folders are made first because a prefixed part is used only when its folder exists.
// "d!Missing" shows the fallback.
TEST_F(ShortcutsTest, WorkingFolderPartsFollowTheirRules) {
  MakeFolder(u"C:\\Users\\u\\Desktop\\Data");
  MakeFolder(u"C:\\Program Files\\App\\Data");
  MakeFolder(u"C:\\Work");
  struct Case {
    const char* part;
    const char* extra;
    const char* folder;
  };
  // "d!" is looked up under the Desktop shell folder. When that folder is missing, or CommonMenu=1
  // is set, the result lands in the install folder. "m!" is the Personal folder. A rooted path is
  // kept as is. "Data?0" also sets icon 0. An unknown prefix such as "x!" is dropped. The fallback
  // keeps the install folder's trailing backslash, and found folders have none.
  const Case cases[] = {
      {"d!Data", "", "C:\\Users\\u\\Desktop\\Data"},
      {"d!Missing", "", "C:\\Program Files\\App\\"},
      {"d!Data", "CommonMenu=1\n", "C:\\Program Files\\App\\Data"},
      {"m!", "", "C:\\Users\\u\\Documents"},
      {"C:\\Work", "", "C:\\Work"},
      {"Data?0", "", "C:\\Program Files\\App\\Data"},
      {"x!Data", "", "C:\\Program Files\\App\\Data"},
  };
  for (const Case& c : cases) {
    // The trace adds `extra` so that the CommonMenu case can be told apart from the first "d!Data"
    // case.
    SCOPED_TRACE(c.part + std::string(c.extra));
    PlanWithGroups("1=A,app.exe?" + std::string(c.part) + "\n", c.extra);
    MakeShortcuts(session_, ShortcutKind::kStartMenu, false);
    const auto link = MenuLink(u"A");
    ASSERT_TRUE(link);
    EXPECT_EQ(Utf8(link->workingFolder), c.folder);
  }
}

// The desktop link is named after Title (App.lnk) and points at entry 1, app.exe, not at a [Group]
// entry. The second call, with remove set, deletes it.
TEST_F(ShortcutsTest, TheDesktopShortcutIsTheTitleAndEntryOnesDestination) {
  PlanWithGroups("1=Manual,doc\\manual.pdf\n");
  MakeShortcuts(session_, ShortcutKind::kDesktop, false);
  const auto link = LoadShellLink(std::u16string(kDesktop) + u"\\App.lnk");
  ASSERT_TRUE(link);
  EXPECT_EQ(Utf8(link->target), "C:\\Program Files\\App\\app.exe");
  MakeShortcuts(session_, ShortcutKind::kDesktop, true);
  EXPECT_FALSE(Exists(std::u16string(kDesktop) + u"\\App.lnk"));
}

TEST_F(ShortcutsTest, ATitleThatClimbsNamesNoShortcutOutsideItsFolder) {
  WriteFile(u"C:\\Users\\u\\Keep.lnk", "theirs");
  WritePackage("[Install]\nTitle=..\\Keep\nFolder=App\n1=app.exe\n");
  ASSERT_TRUE(ReadPlan());
  for (const bool remove : {false, true}) {
    MakeShortcuts(session_, ShortcutKind::kDesktop, remove);
    MakeShortcuts(session_, ShortcutKind::kStartup, remove);
    EXPECT_EQ(Contents(u"C:\\Users\\u\\Keep.lnk"), "theirs");
  }
}

// Menu=Vendor\App puts Run.lnk two folders below Programs, so the removal has two empty parents to
// climb through.
TEST_F(ShortcutsTest, RemovingDeletesEmptyParentsAndStopsAtPrograms) {
  WritePackage("[Install]\nTitle=App\nFolder=App\nMenu=Vendor\\App\n1=app.exe\n[Group]\n1=Run,app.exe\n");
  ASSERT_TRUE(ReadPlan());
  MakeShortcuts(session_, ShortcutKind::kStartMenu, false);
  ASSERT_TRUE(Exists(std::u16string(kPrograms) + u"\\Vendor\\App\\Run.lnk"));
  // Programs holds nothing else but Startup; it is the shell's and stays even when empty.
  std::filesystem::remove_all(Host(kStartup));
  // Removing takes out Run.lnk, then App and Vendor as each one empties, and it must leave the
  // now-empty Programs.
  MakeShortcuts(session_, ShortcutKind::kStartMenu, true);
  EXPECT_FALSE(Exists(std::u16string(kPrograms) + u"\\Vendor"));
  EXPECT_TRUE(Exists(kPrograms));
}

// Tools\Deep\Deeper shows that the list stops at two levels: Tools is offered, Deep is not.
// Startup exists but is left out. The current Menu folder, Vendor\App, is offered although it was
// never made on disk. The result is sorted because its order is not fixed.
TEST_F(ShortcutsTest, TheMenuListHoldsTwoLevelsWithoutStartupAndTheCurrentFolder) {
  MakeFolder(u"C:\\Users\\u\\Start Menu\\Programs\\Tools\\Deep\\Deeper");
  WritePackage("[Install]\nTitle=App\nFolder=App\nMenu=Vendor\\App\n1=app.exe\n");
  ASSERT_TRUE(ReadPlan());
  MenuChoices choices = MenuFolderChoices(session_);
  std::sort(choices.folders.begin(), choices.folders.end());
  EXPECT_EQ(choices.folders, (std::vector<std::string>{"Programs", "Programs\\Tools", "Programs\\Vendor\\App"}));
  EXPECT_EQ(choices.selected, "Programs\\Vendor\\App");
  // Without a Startup folder nothing is offered.
  DeleteValue(HKEY_CURRENT_USER, shell::kShellFoldersKey, u"Startup");
  EXPECT_TRUE(MenuFolderChoices(session_).folders.empty());
}

// The round trip must give back every field, the Japanese description included. EncodeShellLink
// also takes the target as narrow text.
TEST(ShellLinkTest, ItsBytesReadBackAndDamagedOnesAreRefused) {
  ShellLink link;
  link.target = u"C:\\Program Files\\App\\app.exe";
  link.description = u"アプリ";
  link.workingFolder = u"C:\\Program Files\\App";
  link.arguments = u"-x";
  link.iconFile = u"C:\\Program Files\\App\\app.ico";
  link.iconIndex = 2;
  const auto bytes = EncodeShellLink(link, "C:\\Program Files\\App\\app.exe");
  EXPECT_EQ(DecodeShellLink(bytes), link);
  // Each listed prefix must be refused, from empty input to six bytes short of the end.
  for (std::size_t cut : {std::size_t{0}, std::size_t{10}, std::size_t{0x4C}, bytes.size() / 2, bytes.size() - 6}) {
    EXPECT_FALSE(DecodeShellLink(std::span(bytes).first(cut))) << cut;
  }
  auto damaged = bytes;
  damaged[4] ^= 0xFF;  // not a link's class
  EXPECT_FALSE(DecodeShellLink(damaged));
}

}  // namespace
}  // namespace zk::installer::test
