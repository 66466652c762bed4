// The setup wizard as the launcher runs it: the product's package in the
// wizard folder C:\pkg of a private sysroot, with the stand-in setup-support
// library and a build of the wizard library beside it, and a launcher
// thread that owns the parent window and calls SetupWizardProc while the
// test acts as the user through the UI model's driver.
#pragma once

#include "platform/loader/loader.h"
#include "platform/net/net_settings.h"
#include "platform/service/service.h"
#include "platform/spooler/monitor_host.h"
#include "platform/spooler/printer_admin.h"
#include "platform/sysroot/sysroot.h"
#include "platform/windows/shell_notify.h"
#include "platform/windows/ui_driver.h"
#include "platform/windows/window_info.h"
#include "portmon/monitorui/port_ui_resources.h"
#include "setup/wizard/wizard_texts.h"
#include "tests/platform/windows/await_dialogs.h"
#include "tests/printeraccess/netlib/emulator_fixture.h"
#include "tests/setup/support_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/modal_task.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <functional>
#include <future>
#include <string>
#include <thread>

namespace zk::setup::testing {

namespace drv = windows::driver;

inline constexpr char16_t kLauncherCaption[] = u"ZK-710 Setup Launcher";

// String `id` of the Japanese build.
inline std::u16string Japanese(int id) { return std::u16string(kJapaneseWizard.String(id)); }

// The newest visible dialog with `caption` (a message box when `box`), once
// it is there and enabled.
inline std::optional<drv::DialogView> AwaitDialog(std::u16string_view caption, bool box = false) {
  const auto found = zk::test::AwaitDialogs([&] {
    std::vector<drv::DialogView> match;
    for (auto& d : drv::OpenDialogs()) {
      const bool isBox = d.Control(kMessageBoxTextId) != nullptr;
      if (d.caption == caption && d.enabled && isBox == box) match.push_back(d);
    }
    return match;
  });
  if (found.empty()) return std::nullopt;
  return found.back();
}
// The sheet's page shown now, once the sheet's thread is idle.
inline std::optional<drv::DialogView> Page(HWND sheet) {
  windows::AwaitIdle(sheet);
  HWND page = drv::ShownPage(sheet);
  if (page == nullptr) return std::nullopt;
  return drv::ViewOf(page);
}
// Waits until `done` holds (a bound for a broken test).
inline bool Eventually(const std::function<bool()>& done) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!done()) {
    if (std::chrono::steady_clock::now() > limit) return false;
    std::this_thread::yield();
  }
  return true;
}
// A message box's text, once one with `caption` is up; then OK.
inline std::u16string AnswerBox(std::u16string_view caption, int button = IDOK) {
  const auto box = AwaitDialog(caption, true);
  if (!box) return u"(no box)";
  const std::u16string text = box->Text(kMessageBoxTextId);
  drv::Press(box->handle, button);
  return text;
}
// Whether the user can press button `id` of `dialog` (a sheet's Next, say),
// once the dialog's thread is idle.
inline bool ButtonUsable(HWND dialog, int id) {
  windows::AwaitIdle(dialog);
  const auto view = drv::ViewOf(dialog);
  const auto* button = view ? view->Control(id) : nullptr;
  return button != nullptr && button->enabled && button->visible;
}
inline std::size_t BeepsOf(UINT type) {
  const auto beeps = windows::RecordedBeeps();
  return static_cast<std::size_t>(std::count(beeps.begin(), beeps.end(), type));
}

class WizardTest : public SupportTest {
 protected:
  // The package first: a library copied over once loaded would change
  // under its mapping.
  void SetUp() override {
    fs::copy(ZK_SETUP_PACKAGE_DIR, Folder(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    SupportTest::SetUp();
    // The port dialog's printer search stays on the loopback network.
    net::NetSettings settings;
    settings.printerUdpPort = zk::test::FreeUdpPort();
    settings.localUdpPort = zk::test::FreeUdpPort();
    settings.broadcast = {127, 255, 255, 255};
    ASSERT_TRUE(net::SetNetSettings(settings));
  }
  void TearDown() override {
    // A test stopped early leaves the wizard open on the launcher's thread.
    if (launcher_.joinable()) zk::test::CloseUntilEnded(launcherKept_, [&] { return launcherEnded_.load(); });
    if (launcher_.joinable()) launcher_.join();
    SupportTest::TearDown();
    // The manager service an install started, and its per-user instance.
    zk::test::RunChild(ZK_MANAGER_PATH, {"-remove"});
    service::LogOffUser();
  }

  // The install engine makes a new port in the TCP/IP monitor's own dialog:
  // the port named `name` there.
  static bool AnswerPortDialog(std::u16string_view name) {
    const auto sheet = AwaitDialog(kMonitorName);
    if (!sheet) return false;
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (drv::ShownPage(sheet->handle) == nullptr && std::chrono::steady_clock::now() < limit) {
      std::this_thread::yield();
    }
    return windows::AwaitIdle(sheet->handle) && drv::Type(drv::ShownPage(sheet->handle), portui::kNameEdit, name) &&
           drv::Press(sheet->handle, IDOK);
  }

  // The build's lib<name>.so in the wizard folder as lib<as>.so.
  void Place(const std::string& name, const std::string& as) const {
    fs::copy_file(sysroot::LibraryDirectory() / ("lib" + name + ".so"), Folder() / ("lib" + as + ".so"),
                  fs::copy_options::overwrite_existing);
  }

  // Starts the launcher: a hidden parent window (null when `withParent` is
  // false), then SetupWizardProc of C:\pkg\<wizard>.DLL with `mode`.
  std::future<std::int32_t> Launch(const std::string& wizard = "ZKSetupW64", std::int32_t mode = 1,
                                   bool withParent = true) {
    Place(wizard, wizard);
    std::promise<std::int32_t> result;
    auto future = result.get_future();
    const std::u16string path = u"C:\\pkg\\" + std::u16string(wizard.begin(), wizard.end()) + u".DLL";
    launcherKept_ = zk::test::DialogsOpenNow();
    launcherEnded_ = false;
    launcher_ = std::thread([this, path, mode, withParent, result = std::move(result)]() mutable {
      HMODULE module = LoadLibraryW(path.c_str());
      using Proc = std::int32_t (*)(HWND, std::int32_t, std::int32_t);
      auto proc = reinterpret_cast<Proc>(GetProcAddress(module, "SetupWizardProc"));
      if (proc == nullptr) {
        result.set_value(-1);
        launcherEnded_ = true;
        return;
      }
      DialogTemplate parentLayout;
      parentLayout.caption = kLauncherCaption;
      parentLayout.style = WS_POPUP | WS_CAPTION;
      parentLayout.cx = 100;
      parentLayout.cy = 40;
      HWND parent = withParent ? CreateDialogIndirectParamW(nullptr, &parentLayout, nullptr, &Quiet, 0) : nullptr;
      const std::int32_t answer = proc(parent, mode, 0);
      if (parent != nullptr) DestroyWindow(parent);
      FreeLibrary(module);
      result.set_value(answer);
      launcherEnded_ = true;
    });
    return future;
  }

  std::thread launcher_;
  std::set<HWND> launcherKept_;
  std::atomic<bool> launcherEnded_{false};

 private:
  static INT_PTR Quiet(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG ? TRUE : FALSE; }
};

// A wizard sheet the launcher shows: its page in front and its buttons.
class SheetTest : public WizardTest {
 protected:
  // `mode`: above 0 the install wizard, else the uninstall wizard.
  void Open(std::u16string_view title, std::int32_t mode = 1) {
    result_ = Launch("ZKSetupW64", mode);
    title_ = title;
    const auto sheet = AwaitDialog(title);
    ASSERT_TRUE(sheet);
    sheet_ = sheet->handle;
  }
  void TearDown() override {
    if (sheet_ != nullptr && IsWindow(sheet_)) drv::Press(sheet_, IDCANCEL);
    // A test that stopped after Finish leaves the launcher in the progress
    // sheet: it is closed by its Finish once the work ends, and a wizard
    // that never ends fails the test instead of holding its teardown.
    if (result_.valid()) {
      const bool ended = Eventually([&] {
        if (result_.wait_for(std::chrono::seconds(0)) == std::future_status::ready) return true;
        for (const auto& dialog : drv::OpenDialogs()) {
          if (dialog.caption == title_ && ButtonUsable(dialog.handle, ID_WIZFINISH)) {
            drv::Press(dialog.handle, ID_WIZFINISH);
          }
        }
        return false;
      });
      if (!ended) {
        ADD_FAILURE() << "the wizard did not end";
        launcher_.detach();
      }
    }
    WizardTest::TearDown();
  }
  // Closes the progress sheet by its Finish once the work has ended with
  // `status` shown.
  bool FinishProgress(std::u16string_view status) {
    std::optional<drv::DialogView> progress;
    std::u16string lastStatus;
    const bool done = Eventually([&] {
      progress = AwaitDialog(title_);
      if (!progress || progress->handle == sheet_) return false;
      const auto shown = Page(progress->handle);
      if (shown) lastStatus = shown->Text(kStatusText);
      return shown && lastStatus == status && ButtonUsable(progress->handle, ID_WIZFINISH);
    });
    if (!done) ADD_FAILURE() << "the progress sheet shows " << zk::text::Narrow(lastStatus);
    return done && drv::Press(progress->handle, ID_WIZFINISH);
  }
  drv::DialogView Shown() {
    auto page = Page(sheet_);
    EXPECT_TRUE(page);
    return page ? *page : drv::DialogView{};
  }
  bool Usable(int id) { return ButtonUsable(sheet_, id); }
  void Go(int button) { ASSERT_TRUE(drv::Press(sheet_, button)); }

  std::future<std::int32_t> result_;
  std::u16string title_;
  HWND sheet_ = nullptr;
};

}  // namespace zk::setup::testing
