// The install wizard walked by the user: the destination page's checks
// (texts 11, 12 and 14), the shortcut page, the copy page running to its
// end, TSR skipping the shortcut page, and the program entry's messages.
#include "platform/osversion/osversion.h"
#include "platform/windows/folder_browser.h"
#include "platform/windows/property_sheet.h"
#include "setup/installer/install_dialogs.h"
#include "setup/installer/install_wizard.h"
#include "setup/installer/uninstall.h"
#include "setup/installer/installer_main.h"
#include "setup/installer/shell_link.h"
#include "tests/platform/windows/await_dialogs.h"
#include "tests/setup/installer/session_fixture.h"

#include <atomic>

namespace zk::installer::test {
namespace {

namespace driver = windows::driver;

class InstallWizardTest : public SessionTest {
 protected:
  static constexpr std::u16string_view kSheetCaption = u"Installation of App";

  void SetUp() override {
    SessionTest::SetUp();
    // The wizard reads free space on its own thread while the test changes freeMegabytes_, hence
    // the atomic; megabytes shift into bytes, e.g. 99 << 20 = 103809024.
    session_.freeBytes = [this](std::string_view) { return std::optional<std::uint64_t>(freeMegabytes_.load() << 20); };
  }

  void Package(std::string_view keys = {}) {
    // The optional keys go into [Install] ahead of the file list; the group holds a program item
    // and a "Remove App" item that runs install.exe with /r.
    WritePackage("[Install]\nTitle=App\nFolder=App\n" + std::string(keys) +
                     "1=app.exe\n2=readme.txt\n[Group]\n1=Run,app.exe\n2=Remove App,install.exe,/r\n",
                 {{u"app.exe", "app"}, {u"readme.txt", "r"}});
    ASSERT_TRUE(ReadPlan());
  }

  // The sheet's page shown now, once its template's control `id` is there.
  static HWND PageWith(HWND sheet, int id) {
    HWND page = nullptr;
    windows::AwaitIdle(sheet);
    // Pages change asynchronously after Next, so this polls for up to 2000 × 5 ms = 10 s until the
    // shown page has control `id`, and returns the last page seen, or null.
    for (int i = 0; i < 2000 && (page == nullptr || GetDlgItem(page, id) == nullptr); ++i) {
      page = driver::ShownPage(sheet);
      if (page == nullptr || GetDlgItem(page, id) == nullptr) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return page;
  }

  // Types the folder and presses Next; the box it brings up, if any, is
  // answered with `button` after its text is checked.
  void TryFolder(HWND sheet, std::u16string folder, std::u16string expected, int button = IDOK) {
    HWND page = PageWith(sheet, kFolderEdit);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(driver::Type(page, kFolderEdit, folder));
    zk::test::UiUser user;
    // The free-space question carries the package title "App" as its caption; every refusal uses
    // "Error".
    user.Expect(expected.starts_with(u"Free") ? std::u16string(u"App") : std::u16string(u"Error"),
                Says(expected, button));
    // Next is pressed on a thread of its own so that this thread is free to answer the box in
    // AnswerAll; join then waits for the press to return.
    std::thread next([&] { driver::Press(sheet, ID_WIZNEXT); });
    EXPECT_TRUE(user.AnswerAll());
    next.join();
    // A refused or declined folder leaves the wizard on the same destination page.
    EXPECT_EQ(PageWith(sheet, kFolderEdit), page);  // stays
  }

  // The wizard on a thread of its own, as the program runs it.
  std::future<void> StartWizard() {
    // std::async with launch::async runs the wizard on a new thread; get() on the future waits for
    // it and rethrows anything it threw.
    return std::async(std::launch::async, [this] { RunInstallWizard(session_); });
  }

  static HWND AwaitSheet() {
    const auto sheet =
        zk::test::AwaitDialog(&driver::OpenDialogs, [](const auto& dialog) { return dialog.caption == kSheetCaption; });
    return sheet ? sheet->handle : nullptr;
  }

  // Once the copy page has copied all: AwaitIdle, then with `finish` the
  // Finish button pressed and the wizard awaited.
  void AwaitCopied(HWND sheet, std::future<void>* finish = nullptr) {
    // Waits up to 4000 × 5 ms = 20 s for the plan to be marked completed, then lets the sheet
    // finish its pending messages before anything is read from it.
    for (int i = 0; i < 4000 && !session_.plan.completed; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    windows::AwaitIdle(sheet);
    if (finish == nullptr) return;
    ASSERT_TRUE(driver::Press(sheet, ID_WIZFINISH));
    finish->get();
  }

  // Starts well above the limit; the first test shows 99 MB brings up the question and 100 MB does
  // not.
  std::atomic<std::uint64_t> freeMegabytes_{500};
};

TEST_F(InstallWizardTest, TheDestinationPageRefusesRootsUnrootedFoldersAndAsksAboutSpace) {
  Package();
  auto wizard = StartWizard();
  HWND sheet = AwaitSheet();
  ASSERT_NE(sheet, nullptr);
  HWND page = PageWith(sheet, kFolderEdit);
  ASSERT_NE(page, nullptr);
  // The default folder is the program files folder with the package's Folder value appended and a
  // trailing backslash.
  EXPECT_EQ(driver::ViewOf(page)->Text(kFolderEdit), u"C:\\Program Files\\App\\");
  EXPECT_EQ(driver::ViewOf(page)->Text(kPromptText), u"Assign a destination folder for App :");
  TryFolder(sheet, u"C:\\", u"Unable to install in the route directory.");
  TryFolder(sheet, u"Soft\\", u"Assign a correct drive and path, e.g. C:\\Soft\\.");
  freeMegabytes_ = 99;
  // Forward slashes and no trailing backslash are accepted and normalized: "C:/Apps/App" later
  // shows up as "C:\Apps\App\" in the plan.
  TryFolder(sheet, u"C:/Apps/App", u"Free space of the assigned drive is 99 MB.  Do you continue the installation?",
            IDNO);
  // The folders above were made; the last one goes again until the copy.
  EXPECT_TRUE(Exists(u"C:\\Apps"));
  // Answering No removes the folder that was tried, but keeps its parents.
  EXPECT_FALSE(Exists(u"C:\\Apps\\App"));
  freeMegabytes_ = 100;
  driver::Press(sheet, ID_WIZNEXT);
  HWND shortcuts = PageWith(sheet, kMenuCheck);
  ASSERT_NE(shortcuts, nullptr);
  EXPECT_EQ(session_.plan.installFolder, "C:\\Apps\\App\\");
  // Cancel here interrupts the install.
  driver::Press(sheet, IDCANCEL);
  wizard.get();
  // A cancelled wizard returns normally but leaves the plan not completed.
  EXPECT_FALSE(session_.plan.completed);
}

TEST_F(InstallWizardTest, BrowseStartsAtTheTypedFolderAndPutsTheChosenOneInTheField) {
  Package();
  MakeFolder(u"C:\\Apps\\Chosen");
  auto wizard = StartWizard();
  HWND sheet = AwaitSheet();
  ASSERT_NE(sheet, nullptr);
  HWND page = PageWith(sheet, kFolderEdit);
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(driver::Type(page, kFolderEdit, u"C:\\Apps"));
  zk::test::UiUser user;
  user.Expect(u"Browse For Folder", [](const driver::DialogView& browser) {
    // The browser opens at the folder typed in the field, both in its title and in its folder
    // field.
    EXPECT_EQ(browser.Text(kBrowseTitle), u"C:\\Apps");
    EXPECT_EQ(browser.Text(kFolderField), u"C:\\Apps");
    driver::Type(browser.handle, kFolderField, u"C:\\Apps\\Chosen");
    driver::Press(browser.handle, IDOK);
  });
  std::thread browse([&] { driver::Press(page, kBrowseButton); });
  EXPECT_TRUE(user.AnswerAll());
  browse.join();
  windows::AwaitIdle(page);
  // The folder chosen in the browser replaces the typed text, without a trailing backslash added.
  EXPECT_EQ(driver::ViewOf(page)->Text(kFolderEdit), u"C:\\Apps\\Chosen");
  driver::Press(sheet, IDCANCEL);
  wizard.get();
}

TEST_F(InstallWizardTest, TheWholeWalkCopiesMakesShortcutsAndNamesTheUninstallItem) {
  // The Tools folder exists beforehand, so typing a menu path below it must put the shortcuts
  // there.
  MakeFolder(u"C:\\Users\\u\\Start Menu\\Programs\\Tools");
  Package();
  auto wizard = StartWizard();
  HWND sheet = AwaitSheet();
  ASSERT_NE(sheet, nullptr);
  ASSERT_NE(PageWith(sheet, kFolderEdit), nullptr);
  driver::Press(sheet, ID_WIZNEXT);
  HWND shortcuts = PageWith(sheet, kMenuCheck);
  ASSERT_NE(shortcuts, nullptr);
  const auto view = driver::ViewOf(shortcuts);
  EXPECT_TRUE(view->Control(kMenuCheck)->state.checked);
  EXPECT_FALSE(view->Control(kDesktopCheck)->state.checked);
  // The default menu folder is the package's name under Programs.
  EXPECT_EQ(view->Text(kMenuCombo), u"Programs\\App");
  ASSERT_TRUE(driver::Press(shortcuts, kDesktopCheck));
  ASSERT_TRUE(driver::Type(shortcuts, kMenuCombo, u"Programs\\Tools\\App"));
  driver::Press(sheet, ID_WIZNEXT);
  HWND copy = PageWith(sheet, kCopyingText);
  ASSERT_NE(copy, nullptr);
  // Copying runs from the page's timer; Finish comes at the end only.
  AwaitCopied(sheet);
  const auto done = driver::ViewOf(copy);
  EXPECT_EQ(done->Text(kCopyingText), u"Installation succeeded.  Press <Finish> for completion.");
  EXPECT_EQ(done->Text(kRemoveHintText), u"Use <Remove App> in the menu for the uninstallation.");
  EXPECT_TRUE(done->Control(kRemoveHintText)->visible);
  EXPECT_FALSE(done->Control(kProgressBar)->visible);
  EXPECT_EQ(done->Control(kProgressBar)->state.rangeMax, 5);
  // Once copying is done, Cancel cannot be pressed; only Finish ends the wizard.
  EXPECT_FALSE(driver::Press(sheet, IDCANCEL));
  ASSERT_TRUE(driver::Press(sheet, ID_WIZFINISH));
  wizard.get();
  EXPECT_TRUE(session_.plan.completed);
  const auto run = LoadShellLink(u"C:\\Users\\u\\Start Menu\\Programs\\Tools\\App\\Run.lnk");
  ASSERT_TRUE(run);
  // The target still uses the default install folder, since only the menu path was changed.
  EXPECT_EQ(Utf8(run->target), "C:\\Program Files\\App\\app.exe");
  // Toggling the desktop check (off by default) produced a desktop shortcut named after the
  // package.
  EXPECT_TRUE(LoadShellLink(std::u16string(kDesktop) + u"\\App.lnk"));
}

// The folders the destination page makes to try the folder typed are the
// install's own, and its uninstall removes them again.
TEST_F(InstallWizardTest, FoldersTheDestinationPageMadeGoWithTheUninstall) {
  // A file of someone else's in Shared makes that folder pre-existing, so the uninstall must keep
  // it.
  WriteFile(u"C:\\Program Files\\Shared\\keep.dat", "theirs");
  Package();
  auto wizard = StartWizard();
  HWND sheet = AwaitSheet();
  ASSERT_NE(sheet, nullptr);
  HWND page = PageWith(sheet, kFolderEdit);
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(driver::Type(page, kFolderEdit, u"C:\\Program Files\\Shared\\Card\\Sample"));
  driver::Press(sheet, ID_WIZNEXT);
  ASSERT_NE(PageWith(sheet, kMenuCheck), nullptr);
  driver::Press(sheet, ID_WIZNEXT);
  ASSERT_NE(PageWith(sheet, kCopyingText), nullptr);
  AwaitCopied(sheet, &wizard);
  ASSERT_TRUE(Exists(u"C:\\Program Files\\Shared\\Card\\Sample\\app.exe"));

  // A fresh session stands in for a later run; the code page is set again because Session() resets
  // it.
  session_ = Session();
  session_.plan.codePage = 932;
  // The plan is read back from the installer copied into the install folder, as an uninstall would
  // do.
  ASSERT_TRUE(ReadPlan("C:\\Program Files\\Shared\\Card\\Sample\\install.exe"));
  zk::test::UiUser user;
  RunAnswering(user, [&] { EXPECT_TRUE(UninstallAll(session_)); });
  // Card was created by the destination page, so it goes, while Shared and its file stay.
  EXPECT_FALSE(Exists(u"C:\\Program Files\\Shared\\Card"));
  EXPECT_EQ(Contents(u"C:\\Program Files\\Shared\\keep.dat"), "theirs");
}

// Enter alone walks the wizard: Next on both pages, then Finish, which
// becomes the default button (and takes the focus) once copying is done.
TEST_F(InstallWizardTest, EnterAloneWalksTheWizardToFinish) {
  Package();
  auto wizard = StartWizard();
  HWND sheet = AwaitSheet();
  ASSERT_NE(sheet, nullptr);
  ASSERT_NE(PageWith(sheet, kFolderEdit), nullptr);
  ASSERT_TRUE(driver::Key(sheet, VK_RETURN));
  ASSERT_NE(PageWith(sheet, kMenuCheck), nullptr);
  ASSERT_TRUE(driver::Key(sheet, VK_RETURN));
  ASSERT_NE(PageWith(sheet, kCopyingText), nullptr);
  AwaitCopied(sheet);
  const auto buttons = driver::ViewOf(sheet);
  ASSERT_TRUE(buttons);
  // Finish must be both default and focused for the next Enter to reach it.
  EXPECT_TRUE(buttons->Control(ID_WIZFINISH)->isDefault);
  EXPECT_TRUE(buttons->Control(ID_WIZFINISH)->focused);
  ASSERT_TRUE(driver::Key(sheet, VK_RETURN));
  // Ended by the key; else Finish ends it, so that the test does.
  if (wizard.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
    ADD_FAILURE() << "Enter did not press Finish";
    driver::Press(sheet, ID_WIZFINISH);
  }
  wizard.get();
  EXPECT_TRUE(session_.plan.completed);
}

TEST_F(InstallWizardTest, AResidentApplicationGoesStraightToCopyingWithAStartupShortcut) {
  // TSR=1 marks the application as resident; Next on the destination page then skips the shortcut
  // page.
  Package("TSR=1\n");
  auto wizard = StartWizard();
  HWND sheet = AwaitSheet();
  ASSERT_NE(sheet, nullptr);
  ASSERT_NE(PageWith(sheet, kFolderEdit), nullptr);
  driver::Press(sheet, ID_WIZNEXT);
  ASSERT_NE(PageWith(sheet, kCopyingText), nullptr);
  AwaitCopied(sheet, &wizard);
  EXPECT_TRUE(LoadShellLink(std::u16string(kStartup) + u"\\App.lnk"));
  // No Programs menu folder is made for a resident application, only the Startup shortcut.
  EXPECT_FALSE(Exists(std::u16string(kPrograms) + u"\\App"));
}

TEST_F(InstallWizardTest, ACompletedInstallSaysSoAndOpensItsOpenTarget) {
  const auto opened = sysroot_.Path() / "opened";
  WritePackage("[Install]\nTitle=App\nFolder=App\nOpen=bin\\run.exe\n1=bin\\run.exe\n",
               {{u"bin\\run.exe", "#!/bin/sh\ntouch '" + opened.string() + "'\n"}});
  // The host must be able to execute it, so the owner execute bit is added.
  std::filesystem::permissions(Host(u"C:\\Setup\\bin\\run.exe"), std::filesystem::perms::owner_exec,
                               std::filesystem::perm_options::add);
  zk::test::UiUser user;
  user.Expect(std::u16string(kSheetCaption),
              [](const driver::DialogView& sheet) {
                ASSERT_NE(PageWith(sheet.handle, kFolderEdit), nullptr);
                driver::Press(sheet.handle, ID_WIZNEXT);
                ASSERT_NE(PageWith(sheet.handle, kMenuCheck), nullptr);
                driver::Press(sheet.handle, ID_WIZNEXT);
                // Finish is enabled only when copying ends, so the press waits for up to 20 s
                // until then.
                for (int i = 0; i < 4000 && !IsWindowEnabled(GetDlgItem(sheet.handle, ID_WIZFINISH)); ++i) {
                  std::this_thread::sleep_for(std::chrono::milliseconds(5));
                }
                driver::Press(sheet.handle, ID_WIZFINISH);
              })
      .Expect(u"App", Says(u"Installation has been completed.", IDOK));
  // InstallerMain with empty arguments runs the wizard and then reports completion in a box
  // captioned with the title.
  RunAnswering(user, [&] { InstallerMain(session_, "C:\\Setup\\install.exe", ""); });
  // The opened program runs on its own; a bound for a broken test.
  for (int i = 0; i < 4000 && !std::filesystem::exists(opened); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_TRUE(std::filesystem::exists(opened));
}

TEST_F(InstallWizardTest, AnInterruptedInstallSaysSo) {
  Package();
  zk::test::UiUser user;
  user.Expect(std::u16string(kSheetCaption), [](const driver::DialogView& sheet) { driver::Press(sheet.handle, IDCANCEL); })
      .Expect(u"App", Says(u"Installation was interrupted.", IDOK));
  RunAnswering(user, [&] { InstallerMain(session_, "C:\\Setup\\install.exe", ""); });
  // Cancelling on the first page leaves no install folder behind.
  EXPECT_FALSE(Exists(u"C:\\Program Files\\App"));
}

TEST_F(InstallWizardTest, AnEntryOfAnotherApplicationIsText2AndNothingHappens) {
  Package();
  // The package's uninstall key already names another application, so the install stops before the
  // wizard with text 2.
  WriteUninstallEntry(u"App", u"Other App", u"\"C:\\Other\\install.exe\" /r");
  zk::test::UiUser user;
  user.Expect(u"Error", Says(u"The uninstall entry already used by 'Other App'. Please uninstall it.", IDOK));
  int exitCode = 0;
  RunAnswering(user, [&] { exitCode = InstallerMain(session_, "C:\\Setup\\install.exe", ""); });
  // The refused run ends with exit code 1.
  EXPECT_EQ(exitCode, 1);
  EXPECT_FALSE(Exists(u"C:\\Program Files\\App"));
}

TEST_F(InstallWizardTest, AnOldSystemIsText38) {
  Package();
  os::OsVersion old;
  // Only the major version is set; 4 is below what the installer accepts.
  old.major = 4;
  ASSERT_TRUE(os::SetOsVersion(old));
  zk::test::UiUser user;
  user.Expect(u"Error", Says(u"Can't run on Windows 4.X. Needs Windows 2000 or later", IDOK));
  RunAnswering(user, [&] { InstallerMain(session_, "C:\\Setup\\install.exe", ""); });
}

TEST_F(InstallWizardTest, CancelOnTheConfirmationOfAnUninstallRequestChangesNothing) {
  Package("TSR=1\n");
  zk::test::UiUser user;
  user.Expect(u"App", Says(u"App will be uninstalled.  If resident applications still exist, close them and then "
                           u"press <OK> button.",
                           IDCANCEL));
  // "/r" asks for confirmation first; Cancel must stop it before anything is copied into the
  // system folder.
  RunAnswering(user, [&] { InstallerMain(session_, "C:\\Setup\\install.exe", "/r"); });
  EXPECT_FALSE(Exists(u"C:\\Windows\\System32\\install.exe"));
}

}  // namespace
}  // namespace zk::installer::test
