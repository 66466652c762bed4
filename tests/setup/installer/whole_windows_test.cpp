// Every window of the installer shows its texts whole in each of its
// languages: the three install pages and a message of the destination
// page, then the uninstall window with its longest outcome, and every
// message the installer shows.
#include "platform/windows/property_sheet.h"
#include "setup/installer/install_dialogs.h"
#include "setup/installer/install_wizard.h"
#include "setup/installer/installer_session.h"
#include "tests/platform/windows/await_dialogs.h"
#include "tests/setup/installer/session_fixture.h"
#include "tests/support/whole_window.h"

namespace zk::installer::test {
namespace {

namespace driver = windows::driver;

struct Shown {
  Language language;
  const char* name;
};

class InstallerWindowsTest : public SessionTest, public ::testing::WithParamInterface<Shown> {
 protected:
  // The newest dialog the user can reach that is not `besides`, once there.
  static HWND Newest(HWND besides = nullptr) {
    const auto found = zk::test::AwaitDialog(&driver::OpenDialogs, [&](const driver::DialogView& dialog) {
      return dialog.enabled && dialog.handle != besides;
    });
    return found ? found->handle : nullptr;
  }
  // The sheet's page shown now, once its control `id` is there.
  static HWND PageWith(HWND sheet, int id) {
    for (int i = 0; i < 2000; ++i) {
      windows::AwaitIdle(sheet);
      const HWND page = driver::ShownPage(sheet);
      if (page != nullptr && GetDlgItem(page, id) != nullptr) return page;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return nullptr;
  }
  void Check(HWND window, const std::string& what) {
    zk::test::ExpectWholeWindow(window, std::string(GetParam().name) + " " + what);
  }
};

TEST_P(InstallerWindowsTest, PagesMessagesAndTheUninstallWindow) {
  // The package's group has a second entry that runs install.exe with /r, and install.exe is the
  // program the uninstall half later reads its plan from.
  WritePackage("[Install]\nTitle=Card Sample Application\nFolder=Card Sample\nRemoveNone=1\n1=app.exe\n"
               "[Group]\n1=Run,app.exe\n2=Remove Card Sample Application,install.exe,/r\n",
               {{u"app.exe", "app"}});
  // ReadPlan has to succeed before the wizard starts, because the wizard works from the session's
  // plan.
  ASSERT_TRUE(ReadPlan());
  session_.language = GetParam().language;
  // The wizard runs modally on its own thread so that this thread can drive it; wizard.get() later
  // waits for it and rethrows anything it threw.
  auto wizard = std::async(std::launch::async, [this] { RunInstallWizard(session_); });
  const HWND sheet = Newest();
  ASSERT_NE(sheet, nullptr);
  // The folder edit shows that the destination page is the current page.
  HWND page = PageWith(sheet, kFolderEdit);
  ASSERT_NE(page, nullptr);
  Check(sheet, "destination page");
  // A folder the page refuses: its message.
  ASSERT_TRUE(driver::Type(page, kFolderEdit, u"Soft\\"));
  // Next is pressed from another thread so that this one can find, check and close the refusal box
  // that follows, and the thread is joined only after OK.
  std::thread next([&] { driver::Press(sheet, ID_WIZNEXT); });
  // The sheet is excluded, or it could still be found before the box appears.
  const HWND box = Newest(sheet);
  ASSERT_NE(box, nullptr);
  Check(box, "destination refused");
  driver::Press(box, IDOK);
  next.join();
  // This time a folder the page accepts, so Next moves on.
  ASSERT_TRUE(driver::Type(page, kFolderEdit, u"C:\\Program Files\\Card Sample"));
  ASSERT_TRUE(driver::Press(sheet, ID_WIZNEXT));
  ASSERT_NE(PageWith(sheet, kMenuCheck), nullptr);
  Check(sheet, "shortcut page");
  ASSERT_TRUE(driver::Press(sheet, ID_WIZNEXT));
  ASSERT_NE(PageWith(sheet, kCopyingText), nullptr);
  // Copying runs unattended; this waits up to 4000 × 5 ms, about 20 seconds, for the plan to be
  // marked completed, and the assertion after Finish catches a timeout.
  for (int i = 0; i < 4000 && !session_.plan.completed; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  windows::AwaitIdle(sheet);
  Check(sheet, "copy page at its end");
  ASSERT_TRUE(driver::Press(sheet, ID_WIZFINISH));
  wizard.get();
  ASSERT_TRUE(session_.plan.completed);

  // The uninstall run, a file of the user's left behind.
  WriteFile(u"C:\\Program Files\\Card Sample\\user.dat", "mine");
  // A fresh Session replaces the install one, so nothing of the wizard's run carries over except
  // code page 932, which is set here before the plan is read.
  Session run;
  run.plan.codePage = 932;
  session_ = std::move(run);
  ASSERT_TRUE(ReadPlan("C:\\Program Files\\Card Sample\\install.exe"));
  session_.language = GetParam().language;
  // The install folder is pointed at the plan's base folder before the dialog starts.
  session_.plan.installFolder = session_.plan.baseFolder;
  auto uninstall = std::async(std::launch::async, [this] { RunUninstallDialog(session_); });
  const HWND window = Newest();
  ASSERT_NE(window, nullptr);
  // This waits up to about 20 seconds for the finish button to become enabled, and the window is
  // checked at that point.
  for (int i = 0; i < 4000 && !IsWindowEnabled(GetDlgItem(window, kFinishButton)); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  windows::AwaitIdle(window);
  Check(window, "uninstall window at its end");
  ASSERT_TRUE(driver::Press(window, kFinishButton));
  // After Finish, the dialog's thread has twenty seconds to return.
  EXPECT_EQ(uninstall.wait_for(std::chrono::seconds(20)), std::future_status::ready);
}

// Every message box with its icon and buttons, a path or title where the
// text names one, in the language's own code page.
TEST_P(InstallerWindowsTest, EveryMessage) {
  session_.language = GetParam().language;
  // Chinese texts are formatted in code page 936, and both English and Japanese in 932.
  session_.plan.codePage = GetParam().language == Language::kChinese ? 936 : 932;
  session_.plan.title = "Card Sample Application";
  const std::string path = "C:\\Program Files\\Card Sample\\Templates\\member card front side.bmp";
  const std::string folder = "C:\\Program Files\\Card Sample\\Templates";
  // Formats one text in the session's language and code page, with the arguments its id takes.
  const auto text = [&](TextId id, auto... args) { return FormatText(id, session_.language, session_.plan.codePage, args...); };
  // Each row holds the text, its caption, the MessageBox style and the button to press, which
  // ShowMessage must also return; 4294967295 is the largest 32-bit unsigned value, so the
  // free-space number takes the most digits it can.
  const struct {
    std::string text;
    Caption caption;
    UINT type;
    int answer;
  } messages[] = {
      {text(TextId::kDamagedFile), Caption::kDefault, MB_OK | MB_ICONERROR, IDOK},
      {text(TextId::kEntryInUse, session_.plan.title), Caption::kDefault, MB_OK | MB_ICONERROR, IDOK},
      {text(TextId::kFolderIsFile, folder), Caption::kDefault, MB_OK | MB_ICONERROR, IDOK},
      {text(TextId::kFolderFailed, folder), Caption::kDefault, MB_OK | MB_ICONERROR, IDOK},
      {text(TextId::kRootFolder), Caption::kDefault, MB_OK | MB_ICONERROR, IDOK},
      {text(TextId::kBadFolder), Caption::kDefault, MB_OK | MB_ICONERROR, IDOK},
      {text(TextId::kFreeSpace, 4294967295u), Caption::kTitle, MB_YESNO | MB_ICONQUESTION, IDNO},
      {text(TextId::kFileInUse, path), Caption::kDefault, MB_OK | MB_ICONERROR, IDOK},
      {text(TextId::kCopyFailed, path), Caption::kDefault, MB_OK | MB_ICONERROR, IDOK},
      {text(TextId::kUninstallFileFailed, path), Caption::kDefault, MB_OK | MB_ICONERROR, IDOK},
      {text(TextId::kAskUninstallFile, path), Caption::kTitle, MB_YESNOCANCEL | MB_ICONQUESTION, IDCANCEL},
      {text(TextId::kFolderDeleteFailed, folder), Caption::kDefault, MB_OK | MB_ICONERROR, IDOK},
      {text(TextId::kBadRegSection), Caption::kDefault, MB_OK | MB_ICONERROR, IDOK},
      {text(TextId::kUninstallEntryFailed, session_.plan.title, session_.plan.title), Caption::kDefault,
       MB_OK | MB_ICONERROR, IDOK},
      {text(TextId::kWillUninstall, session_.plan.title) + text(TextId::kCloseResident), Caption::kTitle,
       MB_OKCANCEL | MB_ICONINFORMATION, IDCANCEL},
      {text(TextId::kUninstallerFailed), Caption::kDefault, MB_OK | MB_ICONERROR, IDOK},
      {text(TextId::kInstallCompleted), Caption::kTitle, MB_OK | MB_ICONINFORMATION, IDOK},
      {text(TextId::kInstallInterrupted), Caption::kTitle, MB_OK | MB_ICONINFORMATION, IDOK},
      {text(TextId::kOldWindows), Caption::kDefault, MB_OK | MB_ICONERROR, IDOK},
  };
  // Each box is shown with no owner on its own thread, then found, checked whole and answered, and
  // the press is compared with what ShowMessage returned.
  for (const auto& message : messages) {
    auto shown = std::async(std::launch::async,
                            [&] { return ShowMessage(session_, nullptr, message.text, message.caption, message.type); });
    const HWND box = Newest();
    ASSERT_NE(box, nullptr);
    Check(box, "message \"" + message.text + "\"");
    ASSERT_TRUE(driver::Press(box, message.answer));
    // get() waits for ShowMessage to return after the press.
    EXPECT_EQ(shown.get(), message.answer);
  }
}

// The name lambda labels each instance by language, for example
// EveryLanguage/InstallerWindowsTest.EveryMessage/Japanese.
INSTANTIATE_TEST_SUITE_P(EveryLanguage, InstallerWindowsTest,
                         ::testing::Values(Shown{Language::kEnglish, "English"}, Shown{Language::kJapanese, "Japanese"},
                                           Shown{Language::kChinese, "Chinese"}),
                         [](const auto& shown) { return std::string(shown.param.name); });

}  // namespace
}  // namespace zk::installer::test
