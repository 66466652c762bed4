// The install and uninstall wizards on an X server of the test's own: their
// real windows, shown by the desktop host, walked through by clicks on the
// display to the progress sheet's Finish. The engines install and remove
// for real; the TCP/IP monitor's own dialog, which makes the new port, is
// answered through the test driver.
#include "platform/desktop/desktop_host.h"
#include "platform/spooler/spooler_store.h"
#include "platform/text/utf.h"
#include "platform/windows/property_sheet.h"
#include "platform/windows/render/dialog_render.h"
#include "setup/wizard/install_pages.h"
#include "setup/wizard/uninstall_sheet.h"
#include "setup/wizard/uninstall_text_ids.h"
#include "setup/wizard/wizard_texts.h"
#include "tests/platform/desktop/x_server.h"
#include "tests/setup/package_install.h"
#include "tests/setup/wizard/wizard_fixture.h"
#include "tests/support/quick_clock.h"
#include "tests/support/sysroot_files.h"

#include <stdlib.h>

namespace zk::setup::testing {
namespace {

const std::u16string kSheetTitle = u"ZK-710プリンタのインストール";
const std::u16string kUninstallSheetTitle = u"ZK-710プリンタのアンインストール";

class DesktopWizardTest : public WizardTest {
 protected:
  void SetUp() override {
    if (!zk::test::FindProgram("Xvfb") || !zk::test::FindProgram("xdotool")) {
      GTEST_SKIP() << "Xvfb or xdotool is not installed (scripts/packages.txt)";
    }
    WizardTest::SetUp();
    std::string problem;
    server_ = zk::test::XServer::Start(problem);
    ASSERT_TRUE(server_) << problem;
    ::setenv("DISPLAY", server_->Name().c_str(), 1);
  }

  // Clicks the middle of control `id` of the sheet (`onPage` false) or of
  // its page shown now.
  bool ClickOn(HWND sheet, zk::test::XWindow window, int id, bool onPage) {
    HWND dialog = sheet;
    windows::ClientOrigin origin = windows::TopOrigin();
    if (onPage) {
      const auto parts = windows::ShownParts(sheet);
      if (parts.size() < 2) return false;
      std::tie(dialog, origin) = parts.back();
    }
    const auto layout = windows::LayoutOf(dialog);
    if (!layout) return false;
    for (const DialogItem& item : layout->items) {
      if (item.id != id) continue;
      const auto box = windows::ItemRect(item, origin);
      // The pointer leaves first: a move to where it already is would wait
      // for a motion that never comes (Next, then Next again).
      server_->XdoTool({"mousemove", "--window", std::to_string(window), "1", "1"});
      return server_->Click(window, (box.left + box.right) / 2, (box.top + box.bottom) / 2);
    }
    return false;
  }
  static bool PageHas(HWND sheet, int id) {
    HWND page = drv::ShownPage(sheet);
    return page != nullptr && GetDlgItem(page, id) != nullptr;
  }

  // The host goes before the launcher is waited for, as when the test ends.
  void TearDown() override {
    host_.reset();
    WizardTest::TearDown();
  }

  // Starts the wizard (`mode` as the launcher gives it) and shows its input
  // sheet, titled `title`, on the display.
  bool OpenOnDisplay(std::int32_t mode, const std::u16string& title) {
    result_ = Launch("ZKSetupW64", mode);
    const auto input = AwaitDialog(title);
    if (!input) return false;
    sheet_ = input->handle;
    std::string problem;
    host_ = desktop::DesktopHost::Start(problem);
    if (!host_) {
      ADD_FAILURE() << problem;
      return false;
    }
    window_ = server_->FindWindow(zk::text::Narrow(title));
    return window_.has_value();
  }
  // The progress sheet, a window of its own, ends with status `doneId`; a
  // click on its Finish ends the wizard with 1.
  bool FinishOnDisplay(const std::u16string& title, int doneId) {
    const auto progress = AwaitDialog(title);
    if (!progress) return false;
    std::optional<zk::test::XWindow> shown;
    const bool ended = zk::test::Await([&] {
      shown = server_->FindWindow(zk::text::Narrow(title));
      return shown && *shown != *window_;
    }) && zk::test::Await([&] {
      const auto page = Page(progress->handle);
      return page && page->Text(kStatusText) == kJapaneseWizard.String(doneId) &&
             ButtonUsable(progress->handle, ID_WIZFINISH);
    });
    return ended && ClickOn(progress->handle, *shown, ID_WIZFINISH, false) &&
           result_.wait_for(std::chrono::seconds(20)) == std::future_status::ready && result_.get() == 1;
  }

  std::unique_ptr<zk::test::XServer> server_;
  std::future<std::int32_t> result_;
  HWND sheet_ = nullptr;
  std::unique_ptr<desktop::DesktopHost> host_;
  std::optional<zk::test::XWindow> window_;
};

TEST_F(DesktopWizardTest, TheInstallWizardIsWalkedThroughByClicksOnTheDisplay) {
  ASSERT_TRUE(OpenOnDisplay(1, kSheetTitle));
  const HWND sheet = sheet_;
  const auto& window = window_;

  // The licence: Next only once the user agrees.
  ASSERT_TRUE(zk::test::Await([&] { return PageHas(sheet, page::kAgree); }));
  EXPECT_FALSE(ButtonUsable(sheet, ID_WIZNEXT));
  ASSERT_TRUE(ClickOn(sheet, *window, page::kAgree, true));
  ASSERT_TRUE(zk::test::Await([&] { return ButtonUsable(sheet, ID_WIZNEXT); }));
  // Welcome, printer (made the default by a click), share, port, summary.
  for (const auto& step : {std::pair{page::kWelcomeText, 0}, std::pair{page::kModelList, page::kDefaultCheck},
                           std::pair{page::kShareEdit, 0}, std::pair{page::kMonitorList, 0},
                           std::pair{page::kSummary, 0}}) {
    const int shown = step.first, click = step.second;
    ASSERT_TRUE(ClickOn(sheet, *window, ID_WIZNEXT, false));
    ASSERT_TRUE(zk::test::Await([&] { return PageHas(sheet, shown); })) << shown;
    if (click != 0) {
      ASSERT_TRUE(ClickOn(sheet, *window, click, true));
      ASSERT_TRUE(zk::test::Await(
          [&] { return IsDlgButtonChecked(drv::ShownPage(sheet), click) == BST_CHECKED; }));
    }
  }
  ASSERT_TRUE(zk::test::Await([&] { return ButtonUsable(sheet, ID_WIZFINISH); }));
  ASSERT_TRUE(ClickOn(sheet, *window, ID_WIZFINISH, false));

  // The progress sheet comes up as a window of its own; the new port is
  // made in the TCP/IP monitor's own dialog; the sheet ends with Finish.
  ASSERT_TRUE(zk::test::Await([&] { return !IsWindow(sheet); }));
  ASSERT_TRUE(AnswerPortDialog(u"ZKNET1"));
  EXPECT_TRUE(FinishOnDisplay(kSheetTitle, text::kInstallDone));
}

// The package installed by the engine, then removed by the uninstall
// wizard that the launcher's entry shows: welcome, the installed model with
// its printer, the summary, Finish, and the progress sheet to its end.
TEST_F(DesktopWizardTest, TheUninstallWizardIsWalkedThroughByClicksOnTheDisplay) {
  constexpr char16_t kDriver[] = u"ZK-710 Card Printer Driver";
  constexpr char16_t kPrinter[] = u"ZK-710 File";
  constexpr char16_t kUsbDriverFile[] = u"C:\\Windows\\System32\\drivers\\TKW08UD64.DLL";
  constexpr char16_t kTcpMonitorFile[] = u"C:\\Windows\\System32\\TKW10PM64.DLL";
  // The uninstall's pauses pass at once.
  zk::test::QuickClock clock;
  ScopedClock quick(clock);
  AddMonitorWithPort(engine_test::kFilePort);
  SetupInfo info(kWizardPath);
  engine_test::InstallPackage(info, lib_, 0, kPrinter);
  if (HasFatalFailure()) return;
  ASSERT_EQ(lib_.IsDriverInstalled(kDriver, 0), 1);
  ASSERT_TRUE(zk::test::FileExists(kUsbDriverFile));

  ASSERT_TRUE(OpenOnDisplay(0, kUninstallSheetTitle));
  const HWND sheet = sheet_;
  const auto& window = window_;

  ASSERT_TRUE(zk::test::Await([&] { return PageHas(sheet, upage::kWelcomeText); }));
  ASSERT_TRUE(zk::test::Await([&] { return ButtonUsable(sheet, ID_WIZNEXT); }));
  ASSERT_TRUE(ClickOn(sheet, *window, ID_WIZNEXT, false));
  // The installed model, chosen, with its printer.
  ASSERT_TRUE(zk::test::Await([&] { return PageHas(sheet, upage::kModelList); }));
  const auto printerPage = Page(sheet);
  ASSERT_TRUE(printerPage);
  HWND models = GetDlgItem(printerPage->handle, upage::kModelList);
  ASSERT_EQ(SendMessageW(models, LB_GETCOUNT, 0, 0), 1);
  EXPECT_EQ(SendMessageW(models, LB_GETCURSEL, 0, 0), 0);
  EXPECT_EQ(printerPage->Text(upage::kPrinterNames), kPrinter);
  ASSERT_TRUE(ClickOn(sheet, *window, ID_WIZNEXT, false));
  ASSERT_TRUE(zk::test::Await([&] { return PageHas(sheet, upage::kSummary); }));
  ASSERT_TRUE(zk::test::Await([&] { return ButtonUsable(sheet, ID_WIZFINISH); }));
  ASSERT_TRUE(ClickOn(sheet, *window, ID_WIZFINISH, false));

  // The progress sheet runs the removal to its end.
  ASSERT_TRUE(zk::test::Await([&] { return !IsWindow(sheet); }));
  EXPECT_TRUE(FinishOnDisplay(kUninstallSheetTitle, text::kUninstallDone));

  // Nothing of the package is left.
  EXPECT_NE(lib_.IsDriverInstalled(kDriver, 0), 1);
  EXPECT_FALSE(spooler::ReadPrinter(kPrinter));
  const auto monitors = spooler::ListMonitors();
  EXPECT_EQ(std::find(monitors.begin(), monitors.end(), engine_test::kTcpMonitor), monitors.end());
  EXPECT_EQ(std::find(monitors.begin(), monitors.end(), engine_test::kUsbMonitor), monitors.end());
  EXPECT_NE(lib_.ServiceState(engine_test::kManagerService.c_str(), kServiceInstalled), 1);
  for (const std::u16string& file : {std::u16string(engine_test::kManagerProgram), std::u16string(kTcpMonitorFile),
                                    std::u16string(kUsbDriverFile), std::u16string(u"C:\\Windows\\Inf\\oem0.inf")}) {
    EXPECT_FALSE(zk::test::FileExists(file)) << zk::text::Narrow(file);
  }
}

}  // namespace
}  // namespace zk::setup::testing
