// The zksetup launcher as its own process: it loads the wizard library from
// the package folder and calls it with a window of its own as parent; the
// test acts as the user through the launcher's test driver.
#include "platform/registry/reg_key.h"
#include "platform/registry/typed_value.h"
#include "platform/service/service.h"
#include "platform/windows/property_sheet.h"
#include "platform/windows/remote_driver.h"
#include "setup/wizard/uninstall_sheet.h"
#include "setup/wizard/uninstall_steps.h"
#include "setup/wizard/uninstall_text_ids.h"
#include "setup/wizard/wizard_texts.h"
#include "tests/setup/package_install.h"
#include "tests/support/child_process.h"
#include "tests/support/quick_clock.h"
#include "tests/setup/wizard/wizard_fixture.h"

namespace zk::setup::testing {
namespace {

class LauncherTest : public WizardTest {
 protected:
  void SetUp() override {
    WizardTest::SetUp();
    Place("ZKSetupW64", "ZKSetupW64");
  }
  // Starts zksetup on the package's wizard ("-u" first: its uninstall) and
  // connects to its windows.
  void Start(std::vector<std::string> arguments = {"C:\\pkg\\ZKSetupW64.DLL"}) {
    auto child = zk::test::ChildProcess::Start(ZK_LAUNCHER_PATH, arguments, {.environment = {DriverVariable()}});
    ASSERT_TRUE(child);
    child_.emplace(std::move(*child));
    Connect();
  }
  // The launcher's windows are served under this name.
  static std::string DriverVariable() {
    return std::string(windows::driver::kRemoteDriverVariable) + "=" + kDriverName;
  }
  void Connect() {
    ASSERT_TRUE(Eventually([&] { return (user_ = drv::RemoteDriver::Connect(kDriverName)).has_value(); }));
  }
  std::optional<drv::DialogView> AwaitCaption(std::u16string_view caption) {
    const auto open = zk::test::AwaitDialogs([&] {
      std::vector<drv::DialogView> found;
      for (auto& d : user_->OpenDialogs()) {
        if (d.caption == caption && d.enabled) found.push_back(d);
      }
      return found;
    });
    if (open.empty()) return std::nullopt;
    return open.back();
  }

  // The sheet whose page in front has control `id`, and that page, once
  // the button `button` of the sheet can be pressed.
  std::optional<std::pair<HWND, drv::DialogView>> AwaitPage(int id, int button) {
    std::optional<std::pair<HWND, drv::DialogView>> found;
    Eventually([&] {
      for (const auto& dialog : user_->OpenDialogs()) {
        const HWND page = user_->ShownPage(dialog.handle);
        const auto view = page != nullptr ? user_->ViewOf(page) : std::nullopt;
        const auto* usable = dialog.Control(button);
        if (view && view->Control(id) != nullptr && usable != nullptr && usable->enabled && usable->visible) {
          found.emplace(dialog.handle, *view);
          return true;
        }
      }
      return false;
    });
    return found;
  }
  // Next on each uninstall page, Finish on the last.
  bool WalkUninstallPages() {
    for (const auto& [id, button] : {std::pair{upage::kWelcomeText, ID_WIZNEXT}, std::pair{upage::kModelList, ID_WIZNEXT},
                                    std::pair{upage::kSummary, ID_WIZFINISH}}) {
      const auto page = AwaitPage(id, button);
      if (!page || !user_->Press(page->first, button)) return false;
    }
    return true;
  }
  // The progress sheet, once it shows `status` with its button `button`.
  std::optional<std::pair<HWND, drv::DialogView>> AwaitStatus(int status, int button) {
    std::optional<std::pair<HWND, drv::DialogView>> shown;
    Eventually([&] { return (shown = AwaitPage(kStatusText, button)) && shown->second.Text(kStatusText) == Japanese(status); });
    return shown && shown->second.Text(kStatusText) == Japanese(status) ? shown : std::nullopt;
  }

  static constexpr char kDriverName[] = "zksetup-test";
  std::optional<zk::test::ChildProcess> child_;
  std::optional<drv::RemoteDriver> user_;
};

TEST_F(LauncherTest, CancellingTheWizardEndsTheLauncherWithZero) {
  Start();
  const auto sheet = AwaitCaption(u"ZK-710プリンタのインストール");
  ASSERT_TRUE(sheet);
  ASSERT_TRUE(user_->Press(sheet->handle, IDCANCEL));
  const auto result = child_->Wait();
  ASSERT_TRUE(result);
  EXPECT_EQ(result->exitCode, 0);
}

TEST_F(LauncherTest, TheLaunchersWindowIsTheParentWhoseTitleTheStartUpFailuresCarry) {
  fs::remove(Folder() / "libQLPSSUPW64.so");
  Start();
  const auto box = AwaitCaption(u"ZK-710 Setup");
  ASSERT_TRUE(box);
  EXPECT_EQ(box->Text(kMessageBoxTextId), kJapaneseWizard.String(text::kNoSupportLibrary));
  ASSERT_TRUE(user_->Press(box->handle, IDOK));
  const auto result = child_->Wait();
  ASSERT_TRUE(result);
  EXPECT_EQ(result->exitCode, 0);
}

// The driver stays in use until the machine restarts: the user chooses the
// restart (415) and the machine goes down. At the restart the RunOnce value
// starts the launcher's uninstall again, and that one removes the package.
TEST_F(LauncherTest, AnUninstallLeftForARestartFinishesAfterIt) {
  AddMonitorWithPort(engine_test::kFilePort);
  {
    zk::test::QuickClock quick;
    const ScopedClock scoped(quick);
    SetupInfo info(kWizardPath);
    engine_test::InstallPackage(info, lib_, 0, u"ZK-710 File");
  }
  SetFault("12 5 0 2");  // refused, and again after the answer
  Start({"-u", "C:\\pkg\\ZKSetupW64.DLL"});
  ASSERT_TRUE(WalkUninstallPages());
  const auto asked = AwaitStatus(text::kDriverInUse, ID_WIZNEXT);
  ASSERT_TRUE(asked);
  EXPECT_TRUE(asked->second.Control(kFirstChoice)->state.checked);
  ASSERT_TRUE(user_->Press(asked->first, ID_WIZNEXT));
  // The restart asked for; the machine goes down while the removal is
  // still refused and 411 asked again.
  const auto requested = sysroot::StateDirectory("setupsupport") / "restart";
  ASSERT_TRUE(Eventually([&] { return fs::exists(requested) && Read(sysroot::StateDirectory("setupsupport") / "faults").empty(); }));
  ASSERT_TRUE(AwaitStatus(text::kDriverInUse, ID_WIZNEXT));
  child_.reset();

  registry::RegKey runOnce;
  ASSERT_EQ(runOnce.Open(HKEY_LOCAL_MACHINE, service::kRunOnceKey), ERROR_SUCCESS);
  std::u16string command;
  ASSERT_EQ(registry::GetString(runOnce.Get(), u"ZK-710", command), ERROR_SUCCESS);
  EXPECT_EQ(command, u"\"C:\\Windows\\System32\\zksetup.EXE\" -u C:\\pkg\\ZKSetupW64.DLL");
  runOnce.Close();

  // The restart starts the uninstall again, serving its windows to the
  // test. Nothing else the restart starts may serve them: the session's
  // programs, started at the log-on, are left out.
  ASSERT_EQ(RegDeleteTreeW(HKEY_LOCAL_MACHINE, std::u16string(service::kRunKey).c_str()), ERROR_SUCCESS);
  const auto restarted = zk::test::RunChild(ZK_RESTART_PATH, {}, {.environment = {DriverVariable()}});
  ASSERT_TRUE(restarted);
  EXPECT_NE(restarted->output.find("run once: 1"), std::string::npos) << restarted->output;
  Connect();
  ASSERT_TRUE(WalkUninstallPages());
  const auto done = AwaitStatus(text::kUninstallDone, ID_WIZFINISH);
  ASSERT_TRUE(done);
  ASSERT_TRUE(user_->Press(done->first, ID_WIZFINISH));
  EXPECT_TRUE(Eventually([&] { return !drv::RemoteDriver::Connect(kDriverName); }));
  EXPECT_NE(lib_.IsDriverInstalled(u"ZK-710 Card Printer Driver", 0), 1);
  EXPECT_FALSE(spooler::ReadPrinter(u"ZK-710 File"));
  ASSERT_EQ(runOnce.Open(HKEY_LOCAL_MACHINE, service::kRunOnceKey), ERROR_SUCCESS);
  EXPECT_NE(registry::GetString(runOnce.Get(), u"ZK-710", command), ERROR_SUCCESS);
}

TEST_F(LauncherTest, AWizardThatCannotBeLoadedEndsWithTwo) {
  auto child = zk::test::ChildProcess::Start(ZK_LAUNCHER_PATH, {"C:\\pkg\\NoSuchWizard.DLL"});
  ASSERT_TRUE(child);
  const auto result = child->Wait();
  ASSERT_TRUE(result);
  EXPECT_EQ(result->exitCode, 2);
}

}  // namespace
}  // namespace zk::setup::testing
