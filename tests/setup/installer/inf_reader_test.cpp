/*
 * Tests ReadInstallInf, which reads an information file's [Install] and [Group] sections into the
 * fixture's plan_. It returns nullopt or a failure carrying a TextId and an argument. Each read
 * fills the install folder and key, the start-menu folder, the entries and groups, the flags and
 * the title. Every test writes the file with WriteInf, plus any registry values, before it reads,
 * so looped cases reread into the same plan_. Damaged files, paths that climb out of their folder
 * and paths too long give kDamagedFile. Another application's uninstall entry gives kEntryInUse.
 * LocateInfFile, which picks the file from the program's path and language, is checked last.
 */
#include "setup/installer/inf_reader.h"

#include "setup/installer/ansi_path.h"

#include "tests/setup/installer/installer_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace zk::installer::test {
namespace {

using InfReaderTest = InstallerTest;

#define SO "\x83\x5C"  // "ソ": its trail byte is 0x5C

// The install text must end with its own CRLF, because the [Group] header follows it directly. The
// group section is added only when non-empty.
std::string Inf(std::string_view install, std::string_view group = {}) {
  std::string text = "[Install]\r\n" + std::string(install);
  if (!group.empty()) text += "[Group]\r\n" + std::string(group);
  return text;
}

// A relative Folder lands below C:\Program Files and always ends with a backslash. '/' is read as
// '\'. Without InstallKey the key is the last named folder. A given key has both separators turned
// into '_'. A rooted Folder starts at the drive root.
TEST_F(InfReaderTest, FolderAndInstallKey) {
  struct Case {
    const char* folder;
    const char* key;
    const char* installFolder;
    const char* installKey;
  } const cases[] = {
      {"Tools\\App", "", "C:\\Program Files\\Tools\\App\\", "App"},
      {"Tools/App", "My/App", "C:\\Program Files\\Tools\\App\\", "My_App"},
      {"Tools\\App", "My\\App", "C:\\Program Files\\Tools\\App\\", "My_App"},
      // A final separator is not the key's end: the last named folder is.
      {"Vendor\\App\\", "", "C:\\Program Files\\Vendor\\App\\", "App"},
      {"Vendor/App//", "", "C:\\Program Files\\Vendor\\App\\", "App"},
      {"\\Apps\\X", "", "C:\\Apps\\X\\", "X"},
      {"Vendor\\" SO, "", "C:\\Program Files\\Vendor\\" SO "\\", SO},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    WriteInf(Inf("Title=App\r\nFolder=" + std::string(c.folder) + "\r\nInstallKey=" + c.key + "\r\n"));
    ASSERT_EQ(ReadInstallInf(plan_), std::nullopt);
    EXPECT_EQ(plan_.installFolder, c.installFolder);
    EXPECT_EQ(plan_.installKey, c.installKey);
  }
}

// A rooted Folder takes the drive of ProgramFilesDir, so with "D:\Program Files" the folder
// becomes "D:\Apps\X\".
TEST_F(InfReaderTest, ProgramFilesOnAnotherDriveOrMissing) {
  SetString(HKEY_LOCAL_MACHINE, u"Software\\Microsoft\\Windows\\CurrentVersion", u"ProgramFilesDir",
            u"D:\\Program Files");
  WriteInf(Inf("Title=X\r\nFolder=\\Apps\\X\r\n"));
  ASSERT_EQ(ReadInstallInf(plan_), std::nullopt);
  EXPECT_EQ(plan_.installFolder, "D:\\Apps\\X\\");

  DeleteValue(HKEY_LOCAL_MACHINE, u"Software\\Microsoft\\Windows\\CurrentVersion", u"ProgramFilesDir");
  WriteInf(Inf("Title=X\r\nFolder=Vendor\\X\r\n"));
  ASSERT_EQ(ReadInstallInf(plan_), std::nullopt);
  EXPECT_EQ(plan_.installFolder, "C:\\Program Files\\Vendor\\X\\");  // the Windows folder's drive

  SetString(HKEY_LOCAL_MACHINE, u"Software\\Microsoft\\Windows\\CurrentVersion", u"ProgramFilesDir", u"");
  WriteInf(Inf("Title=X\r\nFolder=Vendor\\X\r\n"));
  ASSERT_EQ(ReadInstallInf(plan_), std::nullopt);
  EXPECT_EQ(plan_.installFolder, "C:\\Program Files\\Vendor\\X\\");
}

// An "a!" prefix puts the menu below the Accessories folder, whose name comes from
// SM_AccessoriesName and defaults to "Accessories". A rooted Menu is relative to Start Menu, not
// to Programs. With no Menu, [Group] shortcuts get Programs\Title, and no groups leave Programs
// itself. CommonMenu=1 uses the all-users start menu.
TEST_F(InfReaderTest, MenuFolder) {
  struct Case {
    const char* install;
    const char* group;
    const char* accessories;  // null: no registry value
    const char* menuFolder;
  } const cases[] = {
      {"Menu=a!Tools\r\n", "", "Zubehoer", "C:\\Users\\u\\Start Menu\\Programs\\Zubehoer\\Tools"},
      {"Menu=a!Tools\r\n", "", nullptr, "C:\\Users\\u\\Start Menu\\Programs\\Accessories\\Tools"},
      {"Menu=\\Games\r\n", "", nullptr, "C:\\Users\\u\\Start Menu\\Games"},
      {"Menu=Vendor/App\r\n", "", nullptr, "C:\\Users\\u\\Start Menu\\Programs\\Vendor\\App"},
      {"", "1=Manual,doc\\manual.pdf\r\n", nullptr, "C:\\Users\\u\\Start Menu\\Programs\\App"},
      {"", "", nullptr, "C:\\Users\\u\\Start Menu\\Programs"},
      {"CommonMenu=1\r\nMenu=Vendor\r\n", "", nullptr, "C:\\All\\Start Menu\\Programs\\Vendor"},
      {"CommonMenu=1\r\nMenu=\\Games\r\n", "", nullptr, "C:\\All\\Start Menu\\Games"},
  };
  constexpr std::u16string_view kCurrentVersion = u"Software\\Microsoft\\Windows\\CurrentVersion";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.install);
    if (c.accessories) {
      const std::string name = c.accessories;
      SetString(HKEY_LOCAL_MACHINE, kCurrentVersion, u"SM_AccessoriesName", std::u16string(name.begin(), name.end()));
    } else {
      DeleteValue(HKEY_LOCAL_MACHINE, kCurrentVersion, u"SM_AccessoriesName");
    }
    WriteInf(Inf("Title=App\r\nFolder=App\r\n" + std::string(c.install), c.group));
    ASSERT_EQ(ReadInstallInf(plan_), std::nullopt);
    EXPECT_EQ(plan_.menuFolder, c.menuFolder);
  }
}

TEST_F(InfReaderTest, AccessoriesNameNotReadAsTextIsAbsent) {
  constexpr std::u16string_view kCurrentVersion = u"Software\\Microsoft\\Windows\\CurrentVersion";
  // The first value is 60 UTF-16 units, which is 120 bytes. The second has the wrong type. Either
  // way the default name is used.
  for (const auto& [value, type] : {std::pair{std::u16string(60, u'A'), REG_SZ},  // over 50 bytes
                                    std::pair{std::u16string(u"Acc"), REG_EXPAND_SZ}}) {
    SetString(HKEY_LOCAL_MACHINE, kCurrentVersion, u"SM_AccessoriesName", value, type);
    WriteInf(Inf("Title=App\r\nFolder=App\r\nMenu=a!T\r\n"));
    ASSERT_EQ(ReadInstallInf(plan_), std::nullopt);
    EXPECT_EQ(plan_.menuFolder, "C:\\Users\\u\\Start Menu\\Programs\\Accessories\\T");
  }
}

// Both lists stop at the first missing number, so "4=gap.txt" after the missing 3 is not read. An
// empty "2=" also ends the group list, so groupCount is 1.
TEST_F(InfReaderTest, EntriesCountToTheFirstMissingOne) {
  WriteInf(Inf("Title=App\r\nFolder=App\r\n1=app.exe\r\n2=readme.txt\r\n4=gap.txt\r\n",
               "1=App,app.exe\r\n2=\r\n3=Later,later.exe\r\n"));
  ASSERT_EQ(ReadInstallInf(plan_), std::nullopt);
  EXPECT_EQ(plan_.entryCount, 2);
  EXPECT_EQ(plan_.entries, (std::vector<std::string>{"app.exe", "readme.txt"}));
  EXPECT_EQ(plan_.groupCount, 1);
}

// Only the value 1 sets a flag: RemoveNone=2 and CommonMenu=0 leave theirs false. Open is kept as
// text.
TEST_F(InfReaderTest, FlagsAreSetOnlyByOne) {
  WriteInf(Inf("Title=App\r\nFolder=App\r\nTSR=1\r\nRemoveNone=2\r\nCommonMenu=0\r\nCopyAll=1\r\nOpen=readme.txt\r\n"));
  ASSERT_EQ(ReadInstallInf(plan_), std::nullopt);
  EXPECT_TRUE(plan_.tsr);
  EXPECT_FALSE(plan_.removeNone);
  EXPECT_FALSE(plan_.commonMenu);
  EXPECT_TRUE(plan_.copyAll);
  EXPECT_EQ(plan_.openTarget, "readme.txt");
}

// "\" and "//" name no folder, so no key can be taken from them, and an explicit InstallKey does
// not help. A missing file also fails; its text is not checked here.
TEST_F(InfReaderTest, DamagedOrMissingFileGivesText1) {
  const char* const files[] = {
      "[Install]\r\nFolder=App\r\n",                         // no Title
      "[Install]\r\nTitle=App\r\n",                          // no Folder
      "[Other]\r\nTitle=App\r\nFolder=App\r\n",              // no [Install]
      "[Install]\r\nTitle=App\r\nFolder=\\\r\n",             // the key would be empty
      "[Install]\r\nTitle=App\r\nFolder=//\r\n",
      "[Install]\r\nTitle=App\r\nFolder=\\\r\nInstallKey=App\r\n",  // names no folder
  };
  for (const char* file : files) {
    SCOPED_TRACE(file);
    WriteInf(file);
    const auto failure = ReadInstallInf(plan_);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->text, TextId::kDamagedFile);
  }
  plan_.infPath = "C:\\Setup\\missing.INF";
  EXPECT_TRUE(ReadInstallInf(plan_));
}

// Sources and targets that climb with "..", are absolute or rooted, or carry the W! or S! prefix
// before such a path are all rejected. So are an empty target, which would be the folder itself, a
// ".. " part with a space, and group targets or menu names that leave their folder.
TEST_F(InfReaderTest, PathsLeavingTheirFolderGiveText1) {
  struct Case {
    const char* install;
    const char* group;
  } const cases[] = {
      {"1=..\\boot.ini\r\n", ""},
      {"1=C:\\boot.ini\r\n", ""},
      {"1=a.txt,..\\..\\a.txt\r\n", ""},
      {"1=a.txt,\\Windows\\a.txt\r\n", ""},
      {"1=drv.dll,S!..\\drv.dll\r\n", ""},
      {"1=drv.dll,s!C:\\drv.dll\r\n", ""},
      {"1=readme.txt,W!..\\readme.txt\r\n", ""},
      {"1=a.txt,\r\n", ""},  // the install folder itself
      {"1=drv.dll,S!\r\n", ""},
      {"1=a.txt, .. \\x\r\n", ""},
      {"", "1=App,..\\..\\Windows\\notepad.exe\r\n"},
      {"", "1=App,C:\\Windows\\notepad.exe,/x\r\n"},
      {"", "1=..\\Startup\\App,app.exe\r\n"},
      {"", "1=App,?0\r\n"},
      {"Open=..\\..\\Windows\\notepad.exe\r\n", ""},
      {"Open=C:\\x.txt\r\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.install) + c.group);
    WriteInf(Inf("Title=App\r\nFolder=App\r\n" + std::string(c.install), c.group));
    const auto failure = ReadInstallInf(plan_);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->text, TextId::kDamagedFile);
  }
}

// Folder and Menu must stay below their base. Climbing, an absolute drive path and a component
// "C:" inside a rooted path are all rejected.
TEST_F(InfReaderTest, FolderAndMenuLeavingTheirFolderGiveText1) {
  const char* const installs[] = {
      "Folder=..\\..\\Windows\\Keep\r\n",
      "Folder=Vendor\\..\\..\\Keep\r\n",
      "Folder=\\..\\Windows\r\n",
      "Folder=/../Windows\r\n",
      "Folder=C:\\Windows\\Keep\r\n",
      "Folder=\\Apps\\C:\r\n",
      "Folder=App\r\nMenu=..\\..\\Desktop\r\n",
      "Folder=App\r\nMenu=\\..\\..\\Windows\r\n",
      "Folder=App\r\nMenu=a!..\\..\\..\\Windows\r\n",
      "Folder=App\r\nMenu=D:\\Menu\r\n",
  };
  for (const char* install : installs) {
    SCOPED_TRACE(install);
    WriteInf(Inf("Title=App\r\n" + std::string(install)));
    const auto failure = ReadInstallInf(plan_);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->text, TextId::kDamagedFile);
  }
  // A title that climbs cannot name the menu folder of [Group] shortcuts.
  WriteInf(Inf("Title=..\\..\\Windows\r\nFolder=App\r\n", "1=Run,app.exe\r\n"));
  EXPECT_TRUE(ReadInstallInf(plan_));
}

// Accepted forms: a lowercase w!, a space after the comma, an SO name, and a group line with "?"
// parts and arguments after a comma. Arguments such as "/x ..\y" are not checked as paths, and a
// group line with no comma is allowed.
TEST_F(InfReaderTest, PathsStayingInTheirFolderAreRead) {
  WriteInf(Inf("Title=App\r\nFolder=App\r\nOpen=doc\\readme.txt\r\n1=app.exe\r\n2=drv.dll,S!drv.dll\r\n"
               "3=readme.txt,w!readme.txt\r\n4=" SO ".txt, doc\\" SO ".txt\r\n",
               "1=Manual,doc\\manual.pdf?1=C:\\Icons\\a.ico?d!Data,/x ..\\y\r\n2=Uninstall,install.exe,/r\r\n"
               "3=NoShortcut\r\n"));
  EXPECT_EQ(ReadInstallInf(plan_), std::nullopt);
}

// "C:\Program Files\" is 17 bytes, so a 250-byte Folder with its final backslash comes to 268,
// past the limit. The 300-byte entry and the 5000-byte menu overflow on their own.
TEST_F(InfReaderTest, PathsThatDoNotFitFailAndTitlesAreCut) {
  const std::string longName(250, 'a');
  for (const std::string& install :
       {"Folder=" + longName + "\r\n", "Folder=App\r\n1=" + std::string(300, 'b') + "\r\n",
        "Folder=App\r\nMenu=" + std::string(5000, 'c') + "\r\n"}) {
    WriteInf(Inf("Title=App\r\n" + install));
    const auto failure = ReadInstallInf(plan_);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->text, TextId::kDamagedFile);
  }

  // A title is cut to 99 bytes, never inside a double-byte character.
  WriteInf(Inf("Title=" + std::string(98, 't') + SO "\r\nFolder=App\r\n"));
  ASSERT_EQ(ReadInstallInf(plan_), std::nullopt);
  EXPECT_EQ(plan_.title, std::string(98, 't'));
  WriteInf(Inf("Title=" + std::string(120, 't') + "\r\nFolder=App\r\n"));
  ASSERT_EQ(ReadInstallInf(plan_), std::nullopt);
  EXPECT_EQ(plan_.title, std::string(99, 't'));
}

// The recorded entry under key App with the same title sends the folder to the one in the first
// token of UninstallString, with the file name removed. The menu comes from MenuDir.
TEST_F(InfReaderTest, ReinstallGoesToTheRecordedFolderAndMenu) {
  WriteUninstallEntry(u"App", u"My App", u"\"D:\\Old Place\\install.exe\" /r", u"C:\\Menu\\Old");
  WriteInf(Inf("Title=My App\r\nFolder=Tools\\App\r\nMenu=New\r\n"));
  ASSERT_EQ(ReadInstallInf(plan_), std::nullopt);
  EXPECT_EQ(plan_.installFolder, "D:\\Old Place\\");
  EXPECT_EQ(plan_.menuFolder, "C:\\Menu\\Old");

  // Without the recorded values, the file's own.
  WriteUninstallEntry(u"Other", u"Other App", u"install.exe /r");
  WriteInf(Inf("Title=Other App\r\nFolder=Tools\\Other\r\n"));
  ASSERT_EQ(ReadInstallInf(plan_), std::nullopt);
  EXPECT_EQ(plan_.installFolder, "C:\\Program Files\\Tools\\Other\\");
  EXPECT_EQ(plan_.menuFolder, "C:\\Users\\u\\Start Menu\\Programs");
}

// Key App already holds "Someone Else", so the read fails and names that title. In the second case
// the key Fresh is new, but the title matches the existing entry's display name.
TEST_F(InfReaderTest, AnotherApplicationsEntryGivesText2) {
  WriteUninstallEntry(u"App", u"Someone Else");
  WriteInf(Inf("Title=My App\r\nFolder=Tools\\App\r\n"));
  auto failure = ReadInstallInf(plan_);
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->text, TextId::kEntryInUse);
  EXPECT_EQ(failure->argument, "Someone Else");

  // The same title under another key.
  WriteInf(Inf("Title=Someone Else\r\nFolder=Tools\\Fresh\r\n"));
  failure = ReadInstallInf(plan_);
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->text, TextId::kEntryInUse);
  EXPECT_EQ(failure->argument, "Someone Else");

  // Titles compare with case.
  WriteInf(Inf("Title=someone else\r\nFolder=Tools\\Fresh\r\n"));
  EXPECT_EQ(ReadInstallInf(plan_), std::nullopt);
}

TEST_F(InfReaderTest, NamesEndAtTheirFirstNul) {
  // A NUL ends the name: the key checked is the key the install writes and
  // the uninstall deletes, so another application's entry is seen.
  using namespace std::string_literals;
  WriteUninstallEntry(u"Other", u"Someone Else");
  // The s suffix keeps the embedded NULs in the written text; a plain literal would stop at the
  // first one. The checks below show that plan_ is filled before the entry check fails.
  WriteInf(Inf("Title=My App\0x\r\nFolder=Tools\\App\0\\..\r\nInstallKey=Other\0x\r\n"
               "1=app.exe\0,W!win.ini\r\n"s));
  auto failure = ReadInstallInf(plan_);
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->text, TextId::kEntryInUse);
  EXPECT_EQ(failure->argument, "Someone Else");
  EXPECT_EQ(plan_.title, "My App");
  EXPECT_EQ(plan_.installKey, "Other");
  EXPECT_EQ(plan_.installFolder, "C:\\Program Files\\Tools\\App\\");
  ASSERT_EQ(plan_.entries.size(), 1u);
  EXPECT_EQ(plan_.entries[0], "app.exe");
}

// Under 1252 the bytes E9 and FC are single characters. The key is the last folder, "Men\xFC".
TEST_F(InfReaderTest, WesternCodePageFile) {
  UseCodePage(1252);
  WriteInf("[Install]\r\nTitle=Caf\xE9\r\nFolder=Caf\xE9\\Men\xFC\r\n");
  ASSERT_EQ(ReadInstallInf(plan_), std::nullopt);
  EXPECT_EQ(plan_.title, "Caf\xE9");
  EXPECT_EQ(plan_.installKey, "Men\xFC");
  EXPECT_EQ(plan_.installFolder, "C:\\Program Files\\Caf\xE9\\Men\xFC\\");
}

// The program's own base name, install.INF, wins over a language file. Otherwise install plus the
// language letter is taken. Without the Japanese file, or with no file at all, the English name is
// chosen whether or not it exists.
TEST_F(InfReaderTest, LocateInfFilePrefersTheProgramsOwnName) {
  struct Case {
    std::vector<std::u16string_view> files;
    Language language;
    const char* found;
  } const cases[] = {
      {{u"C:\\Setup\\install.INF", u"C:\\Setup\\installJ.INF"}, Language::kJapanese, "C:\\Setup\\install.INF"},
      {{u"C:\\Setup\\installJ.INF", u"C:\\Setup\\installE.INF"}, Language::kJapanese, "C:\\Setup\\installJ.INF"},
      {{u"C:\\Setup\\installC.INF"}, Language::kChinese, "C:\\Setup\\installC.INF"},
      {{u"C:\\Setup\\installJ.INF"}, Language::kEnglish, "C:\\Setup\\installE.INF"},
      {{}, Language::kJapanese, "C:\\Setup\\installE.INF"},
  };
  int round = 0;
  for (const Case& c : cases) {
    // Each round uses its own folder "C:\SetupN", so files from earlier rounds cannot be found.
    // substr(8) drops "C:\Setup", and insert(8, ...) puts the round's digit after it.
    const std::u16string folder = u"C:\\Setup" + std::u16string(1, u'0' + round);
    for (std::u16string_view file : c.files) {
      WriteFile(folder + std::u16string(file.substr(8)), "[Install]\r\n");
    }
    const std::string base = "C:\\Setup" + std::to_string(round) + "\\install.exe";
    LocateInfFile(plan_, base, c.language);
    std::string expected = c.found;
    expected.insert(8, std::to_string(round));
    EXPECT_EQ(plan_.infPath, expected);
    EXPECT_EQ(plan_.infFileName, std::string(LeafName(expected, 932)));
    ++round;
  }
}

}  // namespace
}  // namespace zk::installer::test
