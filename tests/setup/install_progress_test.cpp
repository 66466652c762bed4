// The install engine on the wizard's real progress sheet (headless): the
// worker runs the sequence once the page shows, the page shows the steps'
// texts, and the sheet ends with only Finish, which closes it.
#include "platform/spooler/printer_admin.h"
#include "platform/windows/property_sheet.h"
#include "platform/windows/ui_driver.h"
#include "platform/windows/window_info.h"
#include "setup/wizard/install_main.h"
#include "setup/wizard/install_sheet.h"
#include "setup/wizard/progress_sheet.h"
#include "setup/wizard/setup_app.h"
#include "tests/platform/windows/await_dialogs.h"
#include "tests/setup/support_fixture.h"
#include "tests/support/quick_clock.h"

#include <future>

namespace zk::setup::progress_test {
namespace {

namespace driver = windows::driver;

class InstallProgressTest : public testing::SupportTest {
 protected:
  // The package is copied into the test folder before the base fixture is set up. The setup info
  // is then loaded from ZKSetup.ini, and Load must return 1. The app-wide pointers are aimed at
  // this fixture's objects only after that load succeeds.
  void SetUp() override {
    std::filesystem::copy(ZK_SETUP_PACKAGE_DIR, Folder(),
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    SupportTest::SetUp();
    ASSERT_EQ(info_.Load(static_cast<std::uint32_t>(lib_.GetOsCode()), u"ZKSetup.ini"), 1);
    TheApp().setupInfo = &info_;
    TheApp().supportLibrary = &lib_;
    TheApp().language = &kEnglishWizard;
  }
  // The app-wide pointers are cleared and the language restored to Japanese before the base
  // teardown. Then the manager is run with "-remove" and the user logged off.
  void TearDown() override {
    TheApp().setupInfo = nullptr;
    TheApp().supportLibrary = nullptr;
    TheApp().language = &kJapaneseWizard;
    SupportTest::TearDown();
    test::RunChild(ZK_MANAGER_PATH, {"-remove"});
    service::LogOffUser();
  }

  // clock_ is declared before quick_, so it is built first and destroyed last, and it outlives the
  // ScopedClock that installs it.
  test::QuickClock clock_;
  ScopedClock quick_{clock_};
  SetupInfo info_{testing::kWizardPath};
};

TEST_F(InstallProgressTest, TheSequenceRunsOnTheProgressSheetUntilFinish) {
  AddMonitorWithPort(u"ZKFILE:");
  CIWzSheet input(nullptr);
  input.ModelRow = 0;
  input.MonitorRow = -1;
  input.PrinterName = u"ZK-710 File";
  input.MonitorName = testing::kMonitorName;
  input.PortName = u"ZKFILE:";
  CIWzMain engine;
  CPrgSheet progress(u"Installation of ZK-710 printer", nullptr);
  engine.inputSheet = &input;
  engine.progressSheet = &progress;
  // The sheet runs modally on its own thread so that this thread can find and drive its window.
  // The worker is started by RunProgressSheet once the page shows.
  auto shown = std::async(std::launch::async,
                          [&] { return RunProgressSheet(progress, engine.progressPage, [&] { InstallWorker(engine); }); });

  // Exactly one dialog must open: the progress sheet itself.
  const auto open = zk::test::AwaitDialogs(&driver::OpenDialogs);
  ASSERT_EQ(open.size(), 1u);
  const HWND sheet = open[0].handle;
  // The engine's last word: the done text, and Finish the only way on.
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  std::u16string status;
  // The loop polls against real steady_clock time, not the quick clock, for at most 60 seconds.
  // ShownPage can be null between pages, and the last text read is kept.
  while (std::chrono::steady_clock::now() < limit) {
    const HWND page = driver::ShownPage(sheet);
    if (page != nullptr) status = driver::ViewOf(page)->Text(kStatusText);
    if (status.starts_with(u"Printer installation is complete.")) break;
    std::this_thread::yield();
  }
  EXPECT_EQ(status, kEnglishWizard.String(text::kInstallDone));
  // Waiting for the sheet to go idle lets the button states settle before they are read.
  ASSERT_TRUE(windows::AwaitIdle(sheet));
  const auto view = driver::ViewOf(sheet);
  ASSERT_TRUE(view);
  ASSERT_NE(view->Control(ID_WIZFINISH), nullptr);
  EXPECT_TRUE(view->Control(ID_WIZFINISH)->enabled);
  // Cancel passes the check if it is absent or disabled.
  EXPECT_FALSE(view->Control(IDCANCEL) != nullptr && view->Control(IDCANCEL)->enabled);
  ASSERT_TRUE(driver::Press(sheet, ID_WIZFINISH));
  // get() waits for the sheet thread to end after Finish and returns what RunProgressSheet
  // returned.
  EXPECT_TRUE(shown.get());
  EXPECT_EQ(engine.cancelled, 0);
  EXPECT_TRUE(spooler::ReadPrinter(u"ZK-710 File"));
}

}  // namespace
}  // namespace zk::setup::progress_test
