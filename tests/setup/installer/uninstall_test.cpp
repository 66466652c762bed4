// The uninstall run over an installed application: [Reg] trees, files from
// the last entry down, the folder with its questions, the uninstall key and
// the links; the folders it refuses; the delayed deletion of its own copy.
#include "platform/fileapi/pending_operations.h"
#include "platform/registry/typed_value.h"
#include "setup/installer/copy_sequence.h"
#include "setup/installer/install_dialogs.h"
#include "setup/installer/install_wizard.h"
#include "setup/installer/shell_link.h"
#include "setup/installer/uninstall.h"
#include "setup/keep/kept_file.h"
#include "tests/platform/windows/await_dialogs.h"
#include "tests/setup/installer/session_fixture.h"

namespace zk::installer::test {
namespace {

// Runs a whole install through CopyStep, rereads the plan from the installed install.exe, then
// calls UninstallAll on a worker thread while a UiUser answers the dialogs.
class UninstallTest : public SessionTest {
 protected:
  // This is the uninstall record the tests inspect. Its InstalledFiles, KeptRegTrees and
  // InstalledFolders values and its ReplacedFiles subkey are read or damaged below, and the key
  // must be gone after a complete uninstall.
  static constexpr std::u16string_view kEntryKey = u"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\App";

  // Installs the package with these extra [Install] keys and sections, as
  // the wizard would with the Start menu and the desktop chosen, then reads
  // the plan again as the uninstall run does.
  void Install(std::string_view keys, std::string_view sections = {}) {
    // Entry 3 copies drv.dll to the system folder ("S!"), so tests can check that such files stay.
    // Group entry 2 is the uninstall item. `keys` goes inside [Install] and must end in a newline.
    InstallPackage("[Install]\nTitle=App\nFolder=App\n" + std::string(keys) +
                       "1=app.exe\n2=doc\\readme.txt\n3=drv.dll,S!drv.dll\n[Group]\n1=Run,app.exe\n"
                       "2=Remove,install.exe,/r\n" + std::string(sections),
                   {{u"app.exe", "app"}, {u"doc\\readme.txt", "r"}, {u"drv.dll", "d"}});
    // This checks that the wizard's choices made both links before any test relies on their
    // removal.
    ASSERT_TRUE(Exists(std::u16string(kDesktop) + u"\\App.lnk"));
    ASSERT_TRUE(Exists(std::u16string(kPrograms) + u"\\App\\Run.lnk"));
  }

  // Installs the package as the wizard would with the Start menu and the
  // desktop chosen, then reads the plan again as the uninstall run does
  // from `installed`.
  void InstallPackage(std::string_view inf, const std::map<std::u16string, std::string>& files,
                      std::string_view installed = "C:\\Program Files\\App\\install.exe",
                      const std::function<void(zk::test::UiUser&)>& expect = {}) {
    WritePackage(inf, files);
    // Session() replaces everything SetUp put into session_, so the code page is set again.
    // Nothing from an earlier install or read carries over.
    session_ = Session();
    session_.plan.codePage = 932;
    ASSERT_TRUE(ReadPlan());
    // These stand for the wizard's Start-menu and desktop choices.
    session_.plan.wantMenu = true;
    session_.plan.wantDesktop = true;
    zk::test::UiUser user;
    if (expect) expect(user);
    // CopyStep runs until it returns false, on RunAnswering's worker thread. Its dialogs meet the
    // expectations that `expect` added to `user` beforehand.
    RunAnswering(user, [&] {
      while (CopyStep(session_)) {
      }
    });
    // The second reset means the uninstall sees only what the install left on disk and in the
    // registry, read from `installed`.
    session_ = Session();
    session_.plan.codePage = 932;
    ASSERT_TRUE(ReadPlan(installed));
  }

  bool Uninstall(zk::test::UiUser& user) {
    bool result = false;
    // The worker writes `result`, and it is read only after RunAnswering has waited on the future,
    // so the reference capture stays valid.
    RunAnswering(user, [&] { result = UninstallAll(session_); });
    return result;
  }

  // Reads the plan again, as a new uninstall run does.
  void Reread(std::string_view installed) {
    session_ = Session();
    session_.plan.codePage = 932;
    ASSERT_TRUE(ReadPlan(installed));
  }

  // Builds text 24, the message for a file that cannot be removed while the run goes on. The path
  // is put in whole.
  static std::u16string Failed24(std::u16string_view path) {
    return u"Failed in uninstalling " + std::u16string(path) + u".  Continue the process without uninstalling the file.";
  }

  static void MakeKey(HKEY root, std::u16string_view path) {
    registry::RegKey key;
    ASSERT_EQ(key.Create(root, path), 0);
  }
};

// The [Reg] tree goes with the subkeys made after the install, while its sibling Kept stays.
// help.GID is in no install list, yet the empty UiUser shows that it goes without a question.
TEST_F(UninstallTest, EverythingGoesAndTheStartMenuStopsAtPrograms) {
  Install("", "[Reg]\n1=HKEY_CURRENT_USER\\Software\\Vendor\\App\n");
  MakeKey(HKEY_CURRENT_USER, u"Software\\Vendor\\App\\Settings\\Deep");
  MakeKey(HKEY_CURRENT_USER, u"Software\\Vendor\\App\\Other");
  MakeKey(HKEY_CURRENT_USER, u"Software\\Vendor\\Kept");
  WriteFile(u"C:\\Program Files\\App\\help.GID", "index");
  zk::test::UiUser user;
  EXPECT_TRUE(Uninstall(user));
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, u"Software\\Vendor\\App"));
  EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, u"Software\\Vendor\\Kept"));
  EXPECT_FALSE(Exists(u"C:\\Program Files\\App"));
  EXPECT_TRUE(Exists(u"C:\\Windows\\System32\\drv.dll"));  // system-folder files stay
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kEntryKey));
  EXPECT_FALSE(Exists(std::u16string(kPrograms) + u"\\App"));
  EXPECT_TRUE(Exists(kPrograms));
  EXPECT_FALSE(Exists(std::u16string(kDesktop) + u"\\App.lnk"));
}

// The entries are a lower-case root, the whole Software branch and a well-formed key. Two error
// boxes come in that order, and only entry 3 is deleted. The run still returns true.
TEST_F(UninstallTest, ARegEntryWithAnotherRootIsText27AndDeletesNothing) {
  Install("", "[Reg]\n1=hkey_current_user\\Software\\Vendor\\App\n2=HKEY_CURRENT_USER\\Software\n"
              "3=HKEY_CURRENT_USER\\Software\\Other\\App\n");
  MakeKey(HKEY_CURRENT_USER, u"Software\\Vendor\\App");
  MakeKey(HKEY_CURRENT_USER, u"Software\\Other\\App");
  zk::test::UiUser user;
  user.Expect(u"Error", Says(u"Found abnormal Reg section.", IDOK))
      .Expect(u"Error", Says(u"Found abnormal Reg section.", IDOK));  // a whole branch
  EXPECT_TRUE(Uninstall(user));
  EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, u"Software\\Vendor\\App"));
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, u"Software\\Other\\App"));
  EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, u"Software"));
}

// With RemoveNone=1, files outside the record stay without a question and the run returns false.
// Listed files and .gid files go all the same.
TEST_F(UninstallTest, RemoveNoneKeepsOtherFilesAndTheFolderButNotGidFiles) {
  Install("RemoveNone=1\n");
  WriteFile(u"C:\\Program Files\\App\\user.dat", "mine");
  WriteFile(u"C:\\Program Files\\App\\help.gid", "index");
  zk::test::UiUser user;
  EXPECT_FALSE(Uninstall(user));
  EXPECT_EQ(Contents(u"C:\\Program Files\\App\\user.dat"), "mine");
  EXPECT_FALSE(Exists(u"C:\\Program Files\\App\\help.gid"));
  EXPECT_FALSE(Exists(u"C:\\Program Files\\App\\app.exe"));
  // The uninstall entry and the desktop link go all the same.
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kEntryKey));
  EXPECT_FALSE(Exists(std::u16string(kDesktop) + u"\\App.lnk"));
}

// With CopyAll=1, the unlisted user.dat goes with no dialog, so the whole folder empties and the
// run returns true.
TEST_F(UninstallTest, CopyAllDeletesOtherFilesWithoutAsking) {
  Install("CopyAll=1\n");
  WriteFile(u"C:\\Program Files\\App\\user.dat", "mine");
  zk::test::UiUser user;
  EXPECT_TRUE(Uninstall(user));
  EXPECT_FALSE(Exists(u"C:\\Program Files\\App"));
}

// Cancel on the first question stops the asking, so the other file and the folder stay and the run
// returns false. The uninstall entry still goes.
TEST_F(UninstallTest, OtherFilesAreAskedForAndCancelKeepsTheRest) {
  Install("");
  WriteFile(u"C:\\Program Files\\App\\a.dat", "a");
  WriteFile(u"C:\\Program Files\\App\\sub\\b.dat", "b");
  zk::test::UiUser user;
  // One question; the order of the search decides which.
  user.Expect(u"App", [](const windows::driver::DialogView& box) {
    // Only the prefix is checked, because either file may be asked about first.
    EXPECT_TRUE(box.Text(kMessageBoxTextId).starts_with(u"Do you uninstall C:\\Program Files\\App\\"));
    windows::driver::Press(box.handle, IDCANCEL);
  });
  EXPECT_FALSE(Uninstall(user));
  EXPECT_TRUE(Exists(u"C:\\Program Files\\App"));
  EXPECT_TRUE(Exists(u"C:\\Program Files\\App\\a.dat") || Exists(u"C:\\Program Files\\App\\sub\\b.dat"));
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kEntryKey));
}

TEST_F(UninstallTest, YesAndNoDecideEachFile) {
  Install("");
  WriteFile(u"C:\\Program Files\\App\\keep.dat", "k");
  zk::test::UiUser user;
  // IDNO keeps keep.dat and makes the run return false.
  user.Expect(u"App", Says(u"Do you uninstall C:\\Program Files\\App\\keep.dat?", IDNO));
  EXPECT_FALSE(Uninstall(user));
  EXPECT_TRUE(Exists(u"C:\\Program Files\\App\\keep.dat"));
  // What the user kept is no longer the application's: a new install in
  // its place would keep it. Cleared, the folder is the new install's own.
  std::filesystem::remove_all(Host(u"C:\\Program Files\\App"));
  // This is a fresh install into the cleared folder, with keep.dat written afterwards. IDYES
  // deletes it, the folder then empties and the run returns true.
  Install("");
  WriteFile(u"C:\\Program Files\\App\\keep.dat", "k");
  zk::test::UiUser again;
  again.Expect(u"App", Says(u"Do you uninstall C:\\Program Files\\App\\keep.dat?", IDYES));
  EXPECT_TRUE(Uninstall(again));
  EXPECT_FALSE(Exists(u"C:\\Program Files\\App"));
}

TEST_F(UninstallTest, EntryOneInUseIsText24ThenText28AndNothingMoreGoes) {
  Install("");
  // Share mode 0 keeps app.exe open with no sharing for as long as `held` lives, so deleting it
  // fails.
  const UniqueHandle held(CreateFileW(u"C:\\Program Files\\App\\app.exe", GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
  ASSERT_TRUE(held);
  zk::test::UiUser user;
  // Files go from the last entry down. Entry 2 is already gone when entry 1 fails: text 24 comes
  // first, then text 28 asks for a retry after closing App, and the run stops there.
  user.Expect(u"Error", Says(u"Failed in uninstalling C:\\Program Files\\App\\app.exe.  Continue the process "
                             u"without uninstalling the file.",
                             IDOK))
      .Expect(u"Error", Says(u"Failed in uninstalling C:\\Program Files\\App\\app.exe.  Try again the "
                             u"uninstallation, after closing App.",
                             IDOK));
  EXPECT_FALSE(Uninstall(user));
  EXPECT_FALSE(Exists(u"C:\\Program Files\\App\\doc\\readme.txt"));  // entry 2 went before
  // Because the run stopped, the program, the uninstall entry and the desktop link all remain for
  // the retry.
  EXPECT_TRUE(Exists(u"C:\\Program Files\\App\\install.exe"));
  EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, kEntryKey));
  EXPECT_TRUE(Exists(std::u16string(kDesktop) + u"\\App.lnk"));
}

TEST_F(UninstallTest, WhatWasThereBeforeTheInstallStays) {
  WriteFile(u"C:\\Program Files\\Shared\\keep.dat", "theirs");
  WriteFile(u"C:\\Program Files\\Shared\\sub\\old.txt", "theirs");
  WriteFile(u"C:\\Windows\\readme.txt", "theirs");
  // Shared already held keep.dat and sub\old.txt, and Windows held readme.txt. CopyAll copies
  // package files beyond the numbered entries, such as sub\new.txt and doc\deep\manual.txt, which
  // the next line confirms.
  InstallPackage("[Install]\nTitle=App\nFolder=Shared\nInstallKey=App\nCopyAll=1\n1=app.exe\n"
                 "2=readme.txt,W!readme.txt\n3=notes.txt,W!notes.txt\n",
                 {{u"app.exe", "app"}, {u"readme.txt", "r"}, {u"notes.txt", "n"}, {u"sub\\new.txt", "new"},
                  {u"doc\\deep\\manual.txt", "m"}},
                 "C:\\Program Files\\Shared\\install.exe");
  ASSERT_EQ(Contents(u"C:\\Program Files\\Shared\\sub\\new.txt"), "new");
  // log.txt sits in doc, a folder the install made, so it goes with that folder although no record
  // names it.
  WriteFile(u"C:\\Program Files\\Shared\\doc\\log.txt", "made by the application");
  zk::test::UiUser user;  // CopyAll: no questions
  EXPECT_TRUE(Uninstall(user));
  // Files that were there before stay even under CopyAll, while notes.txt, new in Windows, goes.
  EXPECT_EQ(Contents(u"C:\\Program Files\\Shared\\keep.dat"), "theirs");
  EXPECT_EQ(Contents(u"C:\\Program Files\\Shared\\sub\\old.txt"), "theirs");
  EXPECT_TRUE(Exists(u"C:\\Windows\\readme.txt"));
  for (const auto gone : {u"C:\\Program Files\\Shared\\sub\\new.txt", u"C:\\Program Files\\Shared\\app.exe",
                          u"C:\\Program Files\\Shared\\install.exe", u"C:\\Program Files\\Shared\\install.INF",
                          u"C:\\Program Files\\Shared\\doc", u"C:\\Windows\\notes.txt"}) {
    EXPECT_FALSE(Exists(gone)) << Utf8(gone);
  }
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kEntryKey));
}

TEST_F(UninstallTest, RegTreesThatWereThereStayThroughAReinstall) {
  // Shared existed before the first install and App did not. That record decides the outcome, so
  // Shared\Deep stays and App goes with the Settings subkey added between the two installs.
  MakeKey(HKEY_CURRENT_USER, u"Software\\Vendor\\Shared\\Deep");
  const std::string reg = "[Reg]\n1=HKEY_CURRENT_USER\\Software\\Vendor\\Shared\n"
                          "2=HKEY_CURRENT_USER\\Software\\Vendor\\App\n";
  Install("CopyAll=1\n", reg);
  MakeKey(HKEY_CURRENT_USER, u"Software\\Vendor\\App\\Settings");
  WriteFile(u"C:\\Program Files\\App\\user.dat", "mine");
  Install("CopyAll=1\n", reg);  // in place: the first install's record holds
  zk::test::UiUser user;
  EXPECT_TRUE(Uninstall(user));
  EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, u"Software\\Vendor\\Shared\\Deep"));
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, u"Software\\Vendor\\App"));
  EXPECT_FALSE(Exists(u"C:\\Program Files\\App"));
}

TEST_F(UninstallTest, ANulInARegEntryNeverReachesAKeyThatWasThere) {
  using namespace std::string_literals;
  MakeKey(HKEY_CURRENT_USER, u"Software\\Other\\Keep");
  // Entry 1 is the existing Keep followed by a NUL and junk. Entry 2 puts a NUL after Vendor\App.
  Install("", "[Reg]\n1=HKEY_CURRENT_USER\\Software\\Other\\Keep\0junk\n"
              "2=HKEY_CURRENT_USER\\Software\\Vendor\\App\0\\x\n"s);
  MakeKey(HKEY_CURRENT_USER, u"Software\\Vendor\\App");
  zk::test::UiUser user;
  // Keep existed before the install and must survive. Vendor\App, made after the install, goes.
  EXPECT_TRUE(Uninstall(user));
  EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, u"Software\\Other\\Keep"));
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, u"Software\\Vendor\\App"));
  // A deletion goes by the whole name it was given.
  DeleteKeyTree(HKEY_CURRENT_USER, "Software\\Other\\Keep\0x"s, session_.plan.codePage);
  // Keep still exists after this direct call.
  EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, u"Software\\Other\\Keep"));
}

TEST_F(UninstallTest, FoldersTheInstallMadeGoWhenEmptyAndThoseThereBeforeStay) {
  struct Case {
    const char* folder;
    const char* program;
    std::u16string_view madeTop;
  } const cases[] = {
      {"Vendor\\Card\\Sample", "C:\\Program Files\\Vendor\\Card\\Sample\\install.exe", u"C:\\Program Files\\Vendor\\Card"},
      {"\\\\host\\share\\x", "C:\\\\host\\share\\x\\install.exe", u"C:\\host"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    // Vendor\Empty is made before each install, so Vendor already exists and must stay. Only Card,
    // or host, and Windows\Sub were made by the install.
    MakeFolder(u"C:\\Program Files\\Vendor\\Empty");
    InstallPackage("[Install]\nTitle=App\nInstallKey=App\nFolder=" + std::string(c.folder) +
                       "\n1=app.exe\n2=cfg.ini,W!Sub\\Deep\\cfg.ini\n",
                   {{u"app.exe", "app"}, {u"cfg.ini", "c"}}, c.program);
    ASSERT_TRUE(Exists(c.madeTop));
    ASSERT_TRUE(Exists(u"C:\\Windows\\Sub\\Deep\\cfg.ini"));
    zk::test::UiUser user;
    EXPECT_TRUE(Uninstall(user));
    EXPECT_FALSE(Exists(c.madeTop));
    EXPECT_FALSE(Exists(u"C:\\Windows\\Sub"));
    EXPECT_TRUE(Exists(u"C:\\Program Files\\Vendor\\Empty"));
    EXPECT_TRUE(Exists(u"C:\\Windows\\System32"));
  }
}

TEST_F(UninstallTest, AFileThatWasThereAndWasReplacedComesBack) {
  WriteFile(u"C:\\Program Files\\Shared\\app.exe", "theirs");
  WriteFile(u"C:\\Windows\\win.ini", "their settings");
  WriteFile(u"C:\\Windows\\System32\\drv.dll", "older shared");
  const std::string inf =
      "[Install]\nTitle=App\nFolder=Shared\nInstallKey=App\n1=app.exe\n2=win.ini,W!win.ini\n3=drv.dll,S!drv.dll\n";
  const std::map<std::u16string, std::string> files = {
      {u"app.exe", "app"}, {u"win.ini", "ours"}, {u"drv.dll", "newer shared"}};
  InstallPackage(inf, files, "C:\\Program Files\\Shared\\install.exe");
  // Replaced without a question, as the overwrite rule says.
  ASSERT_EQ(Contents(u"C:\\Program Files\\Shared\\app.exe"), "app");
  ASSERT_EQ(Contents(u"C:\\Windows\\win.ini"), "ours");
  // A reinstall keeps what was there first, not the package's copy.
  InstallPackage(inf, files, "C:\\Program Files\\Shared\\install.exe");
  zk::test::UiUser user;
  // After two installs, app.exe and win.ini get back the bytes recorded by the first install.
  EXPECT_TRUE(Uninstall(user));
  EXPECT_EQ(Contents(u"C:\\Program Files\\Shared\\app.exe"), "theirs");
  EXPECT_EQ(Contents(u"C:\\Windows\\win.ini"), "their settings");
  // A system-folder file is shared: the uninstall never touches it.
  EXPECT_EQ(Contents(u"C:\\Windows\\System32\\drv.dll"), "newer shared");
  EXPECT_FALSE(Exists(u"C:\\Program Files\\Shared\\install.exe"));
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kEntryKey));
}

TEST_F(UninstallTest, ARecordMissingAValueKeepsWhatItCannotProveMade) {
  MakeKey(HKEY_CURRENT_USER, u"Software\\Vendor\\Shared");
  WriteFile(u"C:\\Program Files\\Shared\\keep.dat", "theirs");
  InstallPackage("[Install]\nTitle=App\nFolder=Shared\nInstallKey=App\nCopyAll=1\n1=app.exe\n"
                 "[Reg]\n1=HKEY_CURRENT_USER\\Software\\Vendor\\Shared\n",
                 {{u"app.exe", "app"}}, "C:\\Program Files\\Shared\\install.exe");
  // With both values gone, the record no longer shows which files or trees the install brought.
  DeleteValue(HKEY_LOCAL_MACHINE, kEntryKey, u"KeptRegTrees");
  DeleteValue(HKEY_LOCAL_MACHINE, kEntryKey, u"InstalledFiles");
  session_ = Session();
  session_.plan.codePage = 932;
  ASSERT_TRUE(ReadPlan("C:\\Program Files\\Shared\\install.exe"));
  zk::test::UiUser user;  // CopyAll: no questions
  // The return value is not checked. Under CopyAll the pre-existing Shared key and keep.dat must
  // still stay.
  Uninstall(user);
  EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, u"Software\\Vendor\\Shared"));
  EXPECT_EQ(Contents(u"C:\\Program Files\\Shared\\keep.dat"), "theirs");
}

TEST_F(UninstallTest, RootsAndTheSystemsFoldersAreNeverDeleted) {
  WriteFile(u"C:\\Windows\\System32\\keep.dll", "k");
  WriteFile(u"C:\\Program Files\\Other\\keep.exe", "k");
  WriteFile(u"C:\\Users\\u\\Desktop\\keep.txt", "k");
  // DeleteFolderTree is called directly with each candidate. The list covers a drive root,
  // Windows, System32 in lower case without a trailing backslash, Program Files, the user's
  // Desktop and a ".." path that leads back to Windows. Each call must return false.
  session_.plan.copyAll = true;  // would delete without asking
  for (const char* folder : {"C:\\", "C:\\Windows\\", "c:\\windows\\system32", "C:\\Program Files\\",
                             "C:\\Users\\u\\Desktop\\", "C:\\Windows\\System32\\..\\"}) {
    SCOPED_TRACE(folder);
    EXPECT_FALSE(DeleteFolderTree(session_, folder));
  }
  EXPECT_TRUE(Exists(u"C:\\Windows\\System32\\keep.dll"));
  EXPECT_TRUE(Exists(u"C:\\Program Files\\Other\\keep.exe"));
  EXPECT_TRUE(Exists(u"C:\\Users\\u\\Desktop\\keep.txt"));
}

TEST_F(UninstallTest, TheWindowShowsTheOutcomeAndEscapeCannotSkipTheUninstall) {
  Install("RemoveNone=1\n");
  WriteFile(u"C:\\Program Files\\App\\user.dat", "mine");
  // The window's run works on installFolder, set here to the folder of the installed install.exe.
  session_.plan.installFolder = session_.plan.baseFolder;
  auto run = std::async(std::launch::async, [this] { RunUninstallDialog(session_); });
  const auto shown = zk::test::AwaitDialog(&windows::driver::OpenDialogs,
                                          [](const auto& d) { return d.caption == u"Uninstallation of App"; });
  ASSERT_TRUE(shown);
  HWND window = shown->handle;
  // Before the first tick Finish is off, so Escape leaves the window open.
  windows::driver::PressEscape(window);
  EXPECT_TRUE(IsWindowVisible(window));
  std::optional<windows::driver::DialogView> view;
  // The loop polls up to 4000 times at 5 ms, about 20 seconds, for Finish to become enabled, which
  // shows the run has ended.
  for (int i = 0; i < 4000; ++i) {
    view = windows::driver::ViewOf(window);
    if (view && view->Control(kFinishButton)->enabled) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_TRUE(view);
  // user.dat was kept by RemoveNone, so the window reports leftover files in the install folder.
  EXPECT_EQ(view->Text(kUninstallText), u"Some file in C:\\Program Files\\App\\.  Uninstall them later.");
  EXPECT_FALSE(Exists(u"C:\\Program Files\\App\\app.exe"));
  ASSERT_TRUE(windows::driver::Press(window, kFinishButton));
  EXPECT_EQ(run.wait_for(std::chrono::seconds(20)), std::future_status::ready);
}

TEST_F(UninstallTest, TheWininitFallbackListsAFileOnce) {
  // A path the delayed-operation list cannot take (outside the machine).
  const std::string path = "\\\\server\\share\\install.exe";
  // The same path is passed twice, yet the wininit list must hold one line, the pair "NUL" and the
  // path.
  DeleteOnReboot(session_, path);
  DeleteOnReboot(session_, path);
  const auto lines = files::WininitRenames();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(Utf8(lines[0].first), "NUL");
  EXPECT_EQ(Utf8(lines[0].second), path);
  // The usual way: the restart's list.
  DeleteOnReboot(session_, "C:\\Windows\\System32\\install.exe");
  const auto pending = files::PendingOperations();
  ASSERT_EQ(pending.size(), 1u);
  EXPECT_EQ(Utf8(pending[0].source), "C:\\Windows\\System32\\install.exe");
  EXPECT_TRUE(pending[0].target.empty());
}

TEST_F(UninstallTest, AReplacedFileComesBackOnlyOverThePackagesUnchangedCopyWithItsOwnTime) {
  constexpr std::u16string_view kApp = u"C:\\Program Files\\Shared\\app.exe";
  const std::string inf = "[Install]\nTitle=App\nFolder=Shared\nInstallKey=App\n1=app.exe\n";
  struct Case {
    const char* name;
    bool readOnly;        // the user's file, at the install
    bool editedAfter;     // by the user, after the install
  } const cases[] = {
      {"read-only: the overwrite fails and nothing is recorded", true, true},
      {"edited since the install: the edit stays, text 24", false, true},
      {"unchanged: the user's bytes and time come back", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(kApp, "theirs");
    // The time is set 400 days back and floored to whole seconds, so it can be compared exactly
    // once it is restored.
    const auto old = std::chrono::floor<std::chrono::seconds>(std::filesystem::file_time_type::clock::now()) -
                     std::chrono::hours(24 * 400);
    std::filesystem::last_write_time(Host(kApp), old);
    if (c.readOnly) SetFileAttributesW(std::u16string(kApp).c_str(), FILE_ATTRIBUTE_READONLY);
    // In the read-only case the copy fails with an error box, "theirs" stays and nothing is
    // recorded.
    InstallPackage(inf, {{u"app.exe", "app"}}, "C:\\Program Files\\Shared\\install.exe", [&](zk::test::UiUser& user) {
      if (c.readOnly) user.Expect(u"Error", Says(u"Failed in copying app.exe", IDOK));
    });
    ASSERT_EQ(Contents(kApp), c.readOnly ? "theirs" : "app");
    if (c.editedAfter) {
      SetFileAttributesW(std::u16string(kApp).c_str(), FILE_ATTRIBUTE_NORMAL);
      WriteFile(kApp, "edited");
    }
    zk::test::UiUser user;
    // The three cases trace as follows. Read-only and edited gives false: nothing was recorded, so
    // there is no text 24. Edited only gives true: text 24 appears and the run returns false.
    // Unchanged gives false: the user's bytes and time come back.
    const bool keptAnEdit = c.editedAfter && !c.readOnly;
    if (keptAnEdit) user.Expect(u"Error", Says(Failed24(kApp), IDOK));
    EXPECT_EQ(Uninstall(user), !keptAnEdit);
    // The edit survives in both edited cases, and the read-only file is never deleted, because its
    // copy was never recorded.
    EXPECT_EQ(Contents(kApp), c.editedAfter ? "edited" : "theirs");
    if (!c.editedAfter) { EXPECT_EQ(std::filesystem::last_write_time(Host(kApp)), old); }
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kEntryKey));
    EXPECT_FALSE(Exists(keep::BackupFolderOf(u"App")));
    // The read-only attribute is cleared so the next case can rewrite the file.
    SetFileAttributesW(std::u16string(kApp).c_str(), FILE_ATTRIBUTE_NORMAL);
  }
}

TEST_F(UninstallTest, KeptBytesLiveInTheEntrysOwnBackupFolderNotInTheRegistry) {
  // win.ini is made 3 << 20 bytes long.
  const std::string big(3 << 20, 'u');
  WriteFile(u"C:\\Windows\\win.ini", big);
  InstallPackage("[Install]\nTitle=App\nFolder=App\nInstallKey=App\n1=app.exe\n2=win.ini,W!win.ini\n",
                 {{u"app.exe", "app"}, {u"win.ini", "ours"}});
  registry::RegKey replaced;
  ASSERT_EQ(replaced.Open(HKEY_LOCAL_MACHINE, std::u16string(kEntryKey) + u"\\ReplacedFiles"), 0);
  std::vector<BYTE> record;
  ASSERT_EQ(registry::GetBinary(replaced.Get(), u"C:\\Windows\\win.ini", record), 0);
  replaced.Close();
  // The registry keeps only a fixed-size record. The 3 << 20 bytes are in the backup file below.
  EXPECT_EQ(record.size(), keep::kKeptFileRecordSize);
  const std::u16string folder = keep::BackupFolderOf(u"App");
  ASSERT_TRUE(Exists(folder));
  // Only administrators write there (the kept bytes are the user's: nobody
  // else reads them either).
  EXPECT_EQ(std::filesystem::status(Host(folder)).permissions(), std::filesystem::perms::owner_all);
  // The backup file holds the whole original, which the uninstall puts back before removing the
  // backup folder.
  EXPECT_EQ(Contents(keep::BackupPathOf(folder, u"C:\\Windows\\win.ini")), big);
  zk::test::UiUser user;
  EXPECT_TRUE(Uninstall(user));
  EXPECT_EQ(Contents(u"C:\\Windows\\win.ini"), big);
  EXPECT_FALSE(Exists(folder));
}

TEST_F(UninstallTest, ADamagedRecordTouchesNothingOutsideThePackageAndKeepsTheEntry) {
  using namespace std::string_literals;
  constexpr std::u16string_view kWinIni = u"C:\\Windows\\win.ini";
  constexpr std::u16string_view kOther = u"C:\\Program Files\\Other\\other.exe";
  constexpr std::u16string_view kNew = u"C:\\Program Files\\Other\\new.exe";
  constexpr std::u16string_view kUsersEmpty = u"C:\\Users\\u\\Documents\\Empty";
  const std::u16string replacedKey = std::u16string(kEntryKey) + u"\\ReplacedFiles";
  // Writes raw bytes of any type, so a case can store a value of the wrong type or cut short.
  const auto setRaw = [&](std::u16string_view key, std::u16string_view name, DWORD type, std::string_view bytes) {
    registry::RegKey handle;
    ASSERT_EQ(handle.Open(HKEY_LOCAL_MACHINE, key, KEY_ALL_ACCESS), 0);
    registry::SetValue(handle.Get(), name, type,
                       std::span(reinterpret_cast<const BYTE*>(bytes.data()), bytes.size()));
  };
  // Returns win.ini's ReplacedFiles record, or an empty string when the key or the value is
  // missing.
  const auto keptRecord = [&] {
    registry::RegKey handle;
    std::vector<BYTE> bytes;
    if (handle.Open(HKEY_LOCAL_MACHINE, replacedKey) == 0) registry::GetBinary(handle.Get(), kWinIni, bytes);
    return std::string(bytes.begin(), bytes.end());
  };
  struct Case {
    const char* name;
    std::function<void()> damage;
    bool entryStays;
    std::vector<std::u16string> says24;
    bool asksForTheProgram = false;  // in a folder the install made, as any file the record does not name
  } const cases[] = {
      {"InstalledFiles missing", [&] { DeleteValue(HKEY_LOCAL_MACHINE, kEntryKey, u"InstalledFiles"); }, true, {},
       true},
      {"InstalledFiles of another type",
       [&] { setRaw(kEntryKey, u"InstalledFiles", REG_SZ, "C\0:\0\0\0"s); }, true, {}, true},
      {"KeptRegTrees cut before its end",
       [&] { setRaw(kEntryKey, u"KeptRegTrees", REG_MULTI_SZ, "H\0K\0"s); }, true, {}},
      {"KeptRegTrees of no bytes", [&] { setRaw(kEntryKey, u"KeptRegTrees", REG_MULTI_SZ, ""); }, true, {}},
      {"a replaced value renamed to another application's file",
       [&] {
         // The record is moved under another path. The uninstall must not write the kept bytes
         // over other.exe or make new.exe; it shows text 24 for that path and keeps the entry.
         const std::string record = keptRecord();
         DeleteValue(HKEY_LOCAL_MACHINE, replacedKey, kWinIni);
         setRaw(replacedKey, kOther, REG_BINARY, record);
       },
       true, {std::u16string(kOther)}},
      {"a replaced value renamed to a new file elsewhere",
       [&] {
         const std::string record = keptRecord();
         DeleteValue(HKEY_LOCAL_MACHINE, replacedKey, kWinIni);
         setRaw(replacedKey, kNew, REG_BINARY, record);
       },
       true, {std::u16string(kNew)}},
      {"a replaced value cut to half",
       [&] { setRaw(replacedKey, kWinIni, REG_BINARY, keptRecord().substr(0, keep::kKeptFileRecordSize / 2)); },
       true, {}},
      {"the kept bytes cut to half",
       [&] { WriteFile(keep::BackupPathOf(keep::BackupFolderOf(u"App"), kWinIni), "their"); }, true,
       {std::u16string(kWinIni)}},
      {"a user's folder elsewhere added to InstalledFolders",
       [&] {
         registry::RegKey handle;
         ASSERT_EQ(handle.Open(HKEY_LOCAL_MACHINE, kEntryKey, KEY_ALL_ACCESS), 0);
         std::vector<std::u16string> folders;
         ASSERT_EQ(registry::GetMultiString(handle.Get(), u"InstalledFolders", folders), 0);
         folders.emplace_back(kUsersEmpty);
         ASSERT_EQ(registry::SetMultiString(handle.Get(), u"InstalledFolders", folders), 0);
       },
       false, {}},
  };
  // Each case installs afresh, damages the record, rereads the plan and uninstalls. Then Shared,
  // other.exe, the absent new.exe and the user's empty folder must all be as they were.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MakeKey(HKEY_CURRENT_USER, u"Software\\Vendor\\Shared");
    MakeFolder(kUsersEmpty);
    WriteFile(kOther, "other");
    WriteFile(kWinIni, "their settings");
    InstallPackage("[Install]\nTitle=App\nFolder=App\nInstallKey=App\n1=app.exe\n2=win.ini,W!win.ini\n"
                   "[Reg]\n1=HKEY_CURRENT_USER\\Software\\Vendor\\Shared\n",
                   {{u"app.exe", "app"}, {u"win.ini", "ours"}});
    c.damage();
    Reread("C:\\Program Files\\App\\install.exe");
    zk::test::UiUser user;
    // Expectations are answered in order: text 24 for each listed path, then the question about
    // app.exe, answered with Cancel.
    for (const auto& path : c.says24) user.Expect(u"Error", Says(Failed24(path), IDOK));
    if (c.asksForTheProgram) user.Expect(u"App", Says(u"Do you uninstall C:\\Program Files\\App\\app.exe?", IDCANCEL));
    // Only the InstalledFolders case lets the run return true and the entry go, yet kUsersEmpty
    // must still stay.
    EXPECT_EQ(Uninstall(user), !c.entryStays);
    EXPECT_EQ(KeyExists(HKEY_LOCAL_MACHINE, kEntryKey), c.entryStays);
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, u"Software\\Vendor\\Shared"));
    EXPECT_EQ(Contents(kOther), "other");
    EXPECT_FALSE(Exists(kNew));
    EXPECT_TRUE(Exists(kUsersEmpty));
    const std::string winIni = Contents(kWinIni);
    // Either win.ini content is accepted: the user's bytes put back or the package's copy left in
    // place.
    EXPECT_TRUE(winIni == "their settings" || winIni == "ours") << winIni;
    // What is left can be finished by hand and by a later run.
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, std::u16string(kEntryKey).c_str());
    std::filesystem::remove_all(Host(u"C:\\Program Files\\App"));
    std::filesystem::remove_all(Host(u"C:\\Windows\\Installer"));
  }
}

TEST_F(UninstallTest, TheUsersShortcutsAndMenuFoldersStay) {
  constexpr std::u16string_view kVendor = u"C:\\Users\\u\\Start Menu\\Programs\\Vendor";
  const std::u16string desktopLink = std::u16string(kDesktop) + u"\\App.lnk";
  const std::u16string runLink = std::u16string(kVendor) + u"\\App\\Run.lnk";
  const std::string inf = "[Install]\nTitle=App\nFolder=App\nInstallKey=App\nMenu=Vendor\\App\n1=app.exe\n"
                          "[Group]\n1=Run,app.exe\n2=Remove,install.exe,/r\n";
  struct Case {
    const char* name;
    bool userRunLink;  // else only the empty Vendor folder and the desktop link
  } const cases[] = {{"a user's empty menu folder above", false}, {"a user's link in the menu folder", true}};
  // The user's desktop link, and in the second case the user's Run.lnk, exist before the install,
  // which overwrites them. The uninstall must put back the user's bytes. Vendor was there empty,
  // so it stays. App stays only when it held the user's link.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MakeFolder(kVendor);
    WriteFile(desktopLink, "mine");
    if (c.userRunLink) WriteFile(runLink, "mine too");
    InstallPackage(inf, {{u"app.exe", "app"}});
    ASSERT_NE(Contents(desktopLink), "mine");
    ASSERT_NE(Contents(runLink), "mine too");
    zk::test::UiUser user;
    EXPECT_TRUE(Uninstall(user));
    EXPECT_EQ(Contents(desktopLink), "mine");
    EXPECT_TRUE(Exists(kVendor));
    EXPECT_EQ(Exists(std::u16string(kVendor) + u"\\App"), c.userRunLink);
    if (c.userRunLink) { EXPECT_EQ(Contents(runLink), "mine too"); }
    EXPECT_FALSE(Exists(std::u16string(kVendor) + u"\\App\\Remove.lnk"));
    // Vendor is cleared so the next case starts from an empty menu folder.
    std::filesystem::remove_all(Host(kVendor));
  }
}

}  // namespace
}  // namespace zk::installer::test
