// Every window of the installer shows its texts whole in each of its
// languages: the three install pages and a message of the destination
// page, then the uninstall window with its longest outcome.
#include "platform/windows/property_sheet.h"
#include "setup/installer/install_dialogs.h"
#include "setup/installer/install_wizard.h"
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
  WritePackage("[Install]\nTitle=Card Sample Application\nFolder=Card Sample\nRemoveNone=1\n1=app.exe\n"
               "[Group]\n1=Run,app.exe\n2=Remove Card Sample Application,install.exe,/r\n",
               {{u"app.exe", "app"}});
  ASSERT_TRUE(ReadPlan());
  session_.language = GetParam().language;
  auto wizard = std::async(std::launch::async, [this] { RunInstallWizard(session_); });
  const HWND sheet = Newest();
  ASSERT_NE(sheet, nullptr);
  HWND page = PageWith(sheet, kFolderEdit);
  ASSERT_NE(page, nullptr);
  Check(sheet, "destination page");
  // A folder the page refuses: its message.
  ASSERT_TRUE(driver::Type(page, kFolderEdit, u"Soft\\"));
  std::thread next([&] { driver::Press(sheet, ID_WIZNEXT); });
  const HWND box = Newest(sheet);
  ASSERT_NE(box, nullptr);
  Check(box, "destination refused");
  driver::Press(box, IDOK);
  next.join();
  ASSERT_TRUE(driver::Type(page, kFolderEdit, u"C:\\Program Files\\Card Sample"));
  ASSERT_TRUE(driver::Press(sheet, ID_WIZNEXT));
  ASSERT_NE(PageWith(sheet, kMenuCheck), nullptr);
  Check(sheet, "shortcut page");
  ASSERT_TRUE(driver::Press(sheet, ID_WIZNEXT));
  ASSERT_NE(PageWith(sheet, kCopyingText), nullptr);
  for (int i = 0; i < 4000 && !session_.plan.completed; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  windows::AwaitIdle(sheet);
  Check(sheet, "copy page at its end");
  ASSERT_TRUE(driver::Press(sheet, ID_WIZFINISH));
  wizard.get();
  ASSERT_TRUE(session_.plan.completed);

  // The uninstall run, a file of the user's left behind.
  WriteFile(u"C:\\Program Files\\Card Sample\\user.dat", "mine");
  Session run;
  run.plan.codePage = 932;
  session_ = std::move(run);
  ASSERT_TRUE(ReadPlan("C:\\Program Files\\Card Sample\\install.exe"));
  session_.language = GetParam().language;
  session_.plan.installFolder = session_.plan.baseFolder;
  auto uninstall = std::async(std::launch::async, [this] { RunUninstallDialog(session_); });
  const HWND window = Newest();
  ASSERT_NE(window, nullptr);
  for (int i = 0; i < 4000 && !IsWindowEnabled(GetDlgItem(window, kFinishButton)); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  windows::AwaitIdle(window);
  Check(window, "uninstall window at its end");
  ASSERT_TRUE(driver::Press(window, kFinishButton));
  EXPECT_EQ(uninstall.wait_for(std::chrono::seconds(20)), std::future_status::ready);
}

INSTANTIATE_TEST_SUITE_P(EveryLanguage, InstallerWindowsTest,
                         ::testing::Values(Shown{Language::kEnglish, "English"}, Shown{Language::kJapanese, "Japanese"},
                                           Shown{Language::kChinese, "Chinese"}),
                         [](const auto& shown) { return std::string(shown.param.name); });

}  // namespace
}  // namespace zk::installer::test
