// The copy sequence over a package in the sysroot: its steps and progress
// range, where entries land, the overwrite rule and the messages of a copy
// that fails, and the uninstall entry it writes.
#include "platform/registry/typed_value.h"
#include "setup/installer/copy_files.h"
#include "setup/installer/copy_sequence.h"
#include "tests/setup/installer/session_fixture.h"

namespace zk::installer::test {
namespace {

using CopySequenceTest = SessionTest;

// Every step, as the copy page runs them; the number of steps run.
int RunAllSteps(Session& session) {
  // steps counts every call to CopyStep, including the last one that returns false. That is why it
  // starts at 1.
  int steps = 1;
  while (CopyStep(session)) ++steps;
  return steps;
}

// HostPath maps a Windows path into the sysroot. The ASSERT, if it fails, only returns from this
// helper.
void SetAge(std::u16string_view windowsPath, std::chrono::seconds age) {
  const auto host = sysroot::HostPath(windowsPath);
  ASSERT_TRUE(host);
  std::filesystem::last_write_time(*host, std::filesystem::file_time_type::clock::now() - age);
}

TEST_F(CopySequenceTest, TwoEntriesGiveTheRangeZeroToFiveInSixSteps) {
  WritePackage("[Install]\nTitle=App\nFolder=App\n1=app.exe\n2=doc\\readme.txt\n",
               {{u"app.exe", "app"}, {u"doc\\readme.txt", "read me"}});
  ASSERT_TRUE(ReadPlan());
  // With two entries the last step is 5: the set-up, install.exe, the information file, the two
  // entries and the shortcuts step. Counting from 0 that gives a range of 0..5 and six calls.
  EXPECT_EQ(LastCopyStep(session_.plan), 5);
  zk::test::UiUser user;
  int steps = 0;
  RunAnswering(user, [&] { steps = RunAllSteps(session_); });
  EXPECT_EQ(steps, 6);
  EXPECT_EQ(Contents(u"C:\\Program Files\\App\\install.exe"), "program");
  EXPECT_TRUE(Exists(u"C:\\Program Files\\App\\install.INF"));
  EXPECT_EQ(Contents(u"C:\\Program Files\\App\\app.exe"), "app");
  EXPECT_EQ(Contents(u"C:\\Program Files\\App\\doc\\readme.txt"), "read me");
  // The uninstall entry names the installed program in quotes.
  registry::RegKey key;
  // The uninstall key is the install key "App" under kUninstall.
  ASSERT_EQ(key.Open(HKEY_LOCAL_MACHINE, std::u16string(kUninstall) + u"\\App"), 0);
  std::u16string value;
  ASSERT_EQ(registry::GetString(key.Get(), u"UninstallString", value), 0);
  EXPECT_EQ(Utf8(value), "\"C:\\Program Files\\App\\install.exe\" /r");
  ASSERT_EQ(registry::GetString(key.Get(), u"DisplayName", value), 0);
  EXPECT_EQ(Utf8(value), "App");
  ASSERT_EQ(registry::GetString(key.Get(), u"MenuDir", value), 0);
  EXPECT_EQ(Utf8(value), "C:\\Users\\u\\Start Menu\\Programs");
}

// "S!" sends drv.dll to System32 and not to the install folder. data.txt has an older source than
// its destination, so it is kept. same.txt has equal times, so it is overwritten. install.exe is
// replaced even though its source is older.
TEST_F(CopySequenceTest, SystemFolderEntriesLandThereAndANewerDestinationStays) {
  WritePackage("[Install]\nTitle=App\nFolder=App\n1=drv.dll,S!drv.dll\n2=data.txt\n3=same.txt\n",
               {{u"drv.dll", "driver"}, {u"data.txt", "older source"}, {u"same.txt", "new bytes"}});
  ASSERT_TRUE(ReadPlan());
  WriteFile(u"C:\\Program Files\\App\\data.txt", "newer destination");
  WriteFile(u"C:\\Program Files\\App\\install.exe", "newer program");
  WriteFile(u"C:\\Program Files\\App\\same.txt", "old bytes");
  SetAge(u"C:\\Setup\\data.txt", std::chrono::hours(2));
  SetAge(u"C:\\Setup\\install.exe", std::chrono::hours(2));
  // The source's write time is copied onto the destination so that the two are exactly equal.
  const auto stamp = std::filesystem::last_write_time(Host(u"C:\\Setup\\same.txt"));
  std::filesystem::last_write_time(Host(u"C:\\Program Files\\App\\same.txt"), stamp);
  zk::test::UiUser user;
  RunAnswering(user, [&] { RunAllSteps(session_); });
  EXPECT_EQ(Contents(u"C:\\Windows\\System32\\drv.dll"), "driver");
  EXPECT_FALSE(Exists(u"C:\\Program Files\\App\\drv.dll"));
  EXPECT_EQ(Contents(u"C:\\Program Files\\App\\data.txt"), "newer destination");
  EXPECT_EQ(Contents(u"C:\\Program Files\\App\\same.txt"), "new bytes");   // an equal time is overwritten
  EXPECT_EQ(Contents(u"C:\\Program Files\\App\\install.exe"), "program");  // the program always
}

// Both destinations are made older so that a copy is attempted. One file is read-only and the
// other is held open with share mode 0. Each failure shows its own error box, which the user
// answers with OK.
TEST_F(CopySequenceTest, AFailedOverwriteIsReportedNotTakenForSuccess) {
  WritePackage("[Install]\nTitle=App\nFolder=App\n1=ro.txt\n2=held.txt\n", {{u"ro.txt", "new"}, {u"held.txt", "new"}});
  ASSERT_TRUE(ReadPlan());
  WriteFile(u"C:\\Program Files\\App\\ro.txt", "old");
  WriteFile(u"C:\\Program Files\\App\\held.txt", "old");
  SetAge(u"C:\\Program Files\\App\\ro.txt", std::chrono::hours(2));
  SetAge(u"C:\\Program Files\\App\\held.txt", std::chrono::hours(2));
  ASSERT_TRUE(SetFileAttributesW(u"C:\\Program Files\\App\\ro.txt", FILE_ATTRIBUTE_READONLY));
  const UniqueHandle held(CreateFileW(u"C:\\Program Files\\App\\held.txt", GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
  ASSERT_TRUE(held);
  zk::test::UiUser user;
  user.Expect(u"Error", Says(u"Failed in copying ro.txt", IDOK))
      .Expect(u"Error", Says(u"C:\\Program Files\\App\\held.txt is in use so that overwriting cannot be executed.", IDOK));
  std::vector<bool> results;
  RunAnswering(user, [&] {
    // After the set-up step, each entry is resolved and copied directly rather than through
    // CopyStep, so that each CopyOneFile result can be checked.
    CopyStep(session_);  // set-up
    for (int entry = 1; entry <= 2; ++entry) {
      ResolveInstallEntry(session_.plan, entry);
      results.push_back(CopyOneFile(session_, false));
    }
  });
  EXPECT_EQ(results, (std::vector<bool>{false, false}));
  EXPECT_EQ(Contents(u"C:\\Program Files\\App\\ro.txt"), "old");
}

// With CopyAll every file below the base folder is listed after the entries.
TEST_F(CopySequenceTest, CopyAllCopiesTheWholeTreeAfterTheEntries) {
  WritePackage("[Install]\nTitle=App\nFolder=App\nCopyAll=1\n1=app.exe\n",
               {{u"app.exe", "app"}, {u"sub\\deep\\x.txt", "x"}});
  ASSERT_TRUE(ReadPlan());
  zk::test::UiUser user;
  int steps = 0;
  RunAnswering(user, [&] { steps = RunAllSteps(session_); });
  // install.exe, install.INF, app.exe and sub\deep\x.txt found below the base folder.
  EXPECT_EQ(session_.plan.sourceList.size(), 4u);
  // The same package without CopyAll runs in five steps, as in the next test. The tree adds one
  // step for each of the four listed files.
  EXPECT_EQ(steps, 1 + 4 + 1 + 3);
  EXPECT_EQ(Contents(u"C:\\Program Files\\App\\sub\\deep\\x.txt"), "x");
}

// The 1000 files in "many", added to the package's own files, push the count past a thousand.
// EnumSourceTree then gives -1 and copyAll is cleared. The run falls back to the five plain steps
// and "many" is not copied.
TEST_F(CopySequenceTest, MoreThanAThousandFilesDropCopyAll) {
  WritePackage("[Install]\nTitle=App\nFolder=App\nCopyAll=1\n1=app.exe\n", {{u"app.exe", "app"}});
  const auto many = Host(u"C:\\Setup\\many");
  std::filesystem::create_directories(many);
  for (int i = 0; i < 1000; ++i) std::ofstream(many / ("f" + std::to_string(i) + ".txt")) << i;
  ASSERT_TRUE(ReadPlan());
  EXPECT_EQ(EnumSourceTree(session_), -1);
  zk::test::UiUser user;
  int steps = 0;
  RunAnswering(user, [&] { steps = RunAllSteps(session_); });
  EXPECT_FALSE(session_.plan.copyAll);
  EXPECT_EQ(steps, 5);
  EXPECT_FALSE(Exists(u"C:\\Program Files\\App\\many"));
}

// Folders are made only up to the last separator, so "not made" after it is never created. In the
// second chain C:\Top\file already exists as a file, which shows the error box and returns false.
TEST_F(CopySequenceTest, FoldersAreMadeLevelByLevelAndAFileInTheWayIsText5) {
  zk::test::UiUser user;
  WriteFile(u"C:\\Top\\file", "in the way");
  user.Expect(u"Error", Says(u"Unable to create a folder, C:\\Top\\file, because it already exists.", IDOK));
  bool made = false;
  bool blocked = true;
  RunAnswering(user, [&] {
    made = MakeDirectoryChain(session_, "C:\\Top\\a\\b\\not made");
    blocked = MakeDirectoryChain(session_, "C:\\Top\\file\\below\\");
  });
  EXPECT_TRUE(made);
  EXPECT_TRUE(Exists(u"C:\\Top\\a\\b"));
  EXPECT_FALSE(Exists(u"C:\\Top\\a\\b\\not made"));
  EXPECT_FALSE(blocked);
}

}  // namespace
}  // namespace zk::installer::test
