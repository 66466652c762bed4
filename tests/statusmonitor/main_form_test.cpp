// The main window against the emulated printer, over USB and the network:
// the window comes up on tab 0 when the printer needs the operator and shows
// ready again after, a failure box once per poll, the notification icon's
// double click and popup menu, the minimise and close buttons, no printer,
// and a missing library at start.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "emulator/network_printer.h"
#include "emulator/usb_printer.h"
#include "platform/windows/menus.h"
#include "platform/windows/shell_notify.h"
#include "platform/windows/taskbar.h"
#include "printeraccess/common/usb_commands.h"
#include "statusmonitor/poll_ticker.h"
#include "statusmonitor/printer_list.h"
#include "statusmonitor/start_up.h"
#include "tests/printeraccess/netlib/emulator_fixture.h"
#include "tests/statusmonitor/form_fixture.h"

namespace zk::statmon {
namespace {

namespace driver = windows::driver;

constexpr std::u16string_view kReady = u"レディ";

class UsbFormTest : public FormTest {
 protected:
  void StartPrinter(emu::UsbOptions options = {}) {
    std::string problem;
    printer_ = emu::UsbPrinter::Start(std::move(options), problem);
    ASSERT_TRUE(printer_) << problem;
    state_.usbLibraryPresent = true;
  }
  // The status page answers with a target status the table calls a
  // failure (kFailureText), poll after poll.
  void StartFailingPrinter() {
    emu::UsbOptions options;
    for (std::uint32_t n = 1; n <= 200; ++n) {
      options.faults.push_back({usbcmd::kLogSense, n, emu::UsbFaultAction::kTargetStatus, 0x18});
    }
    StartPrinter(std::move(options));
  }
  static constexpr std::u16string_view kFailureText =
      u"RO Vezu Vezuvudで障害が発生しました。ターゲットステータスが異常です。";
  void TearDown() override {
    FormTest::TearDown();
    if (printer_) printer_->Stop();
  }

  // Starts hidden with a poll queued ahead of the icon's `event`: the poll's
  // presence test finds no printer once, so the poll lets the messages run
  // before it reads again, and `event` comes then.
  void StartWithAPollAhead(UINT event) {
    StartPrinter();
    const auto queue = [this, event](MainForm& form) {
      printer_->AddFault({usbcmd::kInquiry, printer_->Commands(usbcmd::kInquiry) + 1, emu::UsbFaultAction::kStatus4});
      for (int tick = 0; tick < PollTicker::kTicksPerPoll; ++tick) {
        PostMessageW(form.Window(), WM_TIMER, form::kPollTimer, 0);
      }
      PostMessageW(form.IconWindow(), form::kIconCallback, form::kIconId, event);
    };
    ASSERT_TRUE(StartForm(StartMode::kHidden, LibraryNames::Installed(), [] { return true; }, queue));
  }
  // The open asked during the first poll: the window is up on the status
  // tab once that poll is over, and only once: hidden again, it stays so.
  void ExpectOpenedOnceAfterThePoll() {
    ASSERT_TRUE(Until([&] { return form_.load()->Polls() >= 2; }));
    const auto entries = printer_->Log().Entries();
    EXPECT_TRUE(std::any_of(entries.begin(), entries.end(), [](const emu::LogEntry& e) {
      return e.code == usbcmd::kInquiry && e.note.ends_with("scripted");
    }));
    ASSERT_TRUE(WindowShown());
    EXPECT_EQ(Tab(), form::kStatusTab);
    EXPECT_EQ(StateText(), kReady);
    ASSERT_TRUE(driver::Press(Window(), form::kMinimise));
    ASSERT_TRUE(Polls(2));
    EXPECT_FALSE(WindowShown());
  }

  bool IconShown() const {
    const auto icons = windows::NotifyIcons();
    return std::any_of(icons.begin(), icons.end(), [&](const windows::NotifyIconView& icon) {
      return icon.window == form_.load()->IconWindow() && icon.tip == u"ZK-710ステータスモニタ";
    });
  }

  std::unique_ptr<emu::UsbPrinter> printer_;
};

TEST_F(UsbFormTest, HiddenStartComesUpOnTheStatusTabWhenTheDoorOpensAndShowsReadyOnceShut) {
  StartPrinter();
  ASSERT_TRUE(StartForm(StartMode::kHidden));
  EXPECT_TRUE(IconShown());
  EXPECT_FALSE(WindowShown());
  EXPECT_EQ(StateText(), kReady);
  ExpectDoorCycle(printer_->State());
}

TEST_F(UsbFormTest, EveryControlOfEveryTabHasAnIdOfItsOwn) {
  // The tabs' controls share one window: a clashing id would route one
  // tab's clicks and texts to another's control.
  StartPrinter();
  ASSERT_TRUE(StartForm(StartMode::kHidden));
  const auto view = windows::driver::ViewOf(Window());
  ASSERT_TRUE(view);
  std::map<int, int> uses;
  for (const auto& control : view->controls) {
    if (control.id > 0 && control.id != 0xFFFF) ++uses[control.id];
  }
  EXPECT_GT(uses.size(), 300u);
  for (const auto& [id, count] : uses) EXPECT_EQ(count, 1) << "control id " << id;
}

TEST_F(UsbFormTest, AFailureBoxComesOncePerPollAndNoPollRunsWhileItIsOpen) {
  StartFailingPrinter();
  ASSERT_TRUE(StartForm(StartMode::kNormal));
  const std::u16string text(kFailureText);
  auto box = AwaitBox(text);
  ASSERT_TRUE(box);
  EXPECT_EQ(box->caption, u"ZK-710ステータスモニタ");
  const std::uint32_t polls = form_.load()->Polls();
  EXPECT_EQ(form_.load()->ErrorBoxes(), 1u);
  for (int i = 0; i < 30; ++i) clock_.Advance(form::kPollIntervalMs);
  EXPECT_EQ(form_.load()->Polls(), polls);
  ASSERT_TRUE(driver::Press(box->handle, IDOK));
  box = AwaitBox(text);
  ASSERT_TRUE(box);
  EXPECT_EQ(form_.load()->ErrorBoxes(), 2u);
  EXPECT_EQ(form_.load()->Polls(), polls + 1);
  ASSERT_TRUE(driver::Press(box->handle, IDOK));
}

TEST_F(UsbFormTest, ATabChangeArrivingWhileAPollsBoxIsOpenDoesNotPollInsideIt) {
  StartFailingPrinter();
  ASSERT_TRUE(StartForm(StartMode::kNormal));
  const auto box = AwaitBox(kFailureText);
  ASSERT_TRUE(box);
  // The box's own loop runs the poll's messages: a tab change reaches the
  // window there, shows its tab and sends nothing to the printer.
  const std::uint32_t reads = printer_->Commands(usbcmd::kTestUnitReady);
  static NMHDR change{};
  change = {GetDlgItem(Window(), form::kTabs), form::kTabs, static_cast<UINT>(TCN_SELCHANGE)};
  SendDlgItemMessageW(Window(), form::kTabs, TCM_SETCURSEL, form::kSelectTab, 0);
  PostMessageW(Window(), WM_NOTIFY, form::kTabs, reinterpret_cast<LPARAM>(&change));
  ASSERT_TRUE(Until([&] {
    const auto view = driver::ViewOf(Window());
    return view && view->Control(form::kSelectPrinters)->visible;
  }));
  EXPECT_EQ(printer_->Commands(usbcmd::kTestUnitReady), reads);
  EXPECT_EQ(form_.load()->Polls(), 1u);
  ASSERT_TRUE(driver::Press(box->handle, IDOK));
}

TEST_F(UsbFormTest, EachOneSecondWaitLastsItsOwnSecondWhateverWaitTimerIsPending) {
  // The window on a thread of the test's own, so that the test runs the
  // wait itself; the time moves in steps while that thread sleeps in its
  // message loop. No printer library: nothing else waits on the clock.
  std::atomic<bool> stop{false};
  std::thread time([&] {
    while (!stop) {
      if (clock_.AwaitBlockedWaits(1, std::chrono::milliseconds(50))) clock_.Advance(100);
    }
  });
  bool loaded = false;
  std::vector<std::uint64_t> waited;
  std::thread window([&] {
    MainForm form(state_, {StartMode::kHidden, iniPath_});
    loaded = form.Load();
    if (!loaded) return;
    // The second wait finds a wait timer left from an earlier one: it must
    // not end that wait.
    for (int stray = 0; stray < 2; ++stray) {
      if (stray == 1) PostMessageW(form.Window(), WM_TIMER, form::kWaitTimer, 0);
      const std::uint64_t start = clock_.TickMs();
      form.WaitOneSecond();
      waited.push_back(clock_.TickMs() - start);
    }
  });
  window.join();
  stop = true;
  time.join();
  ASSERT_TRUE(loaded);
  ASSERT_EQ(waited.size(), 2u);
  for (const std::uint64_t ms : waited) {
    EXPECT_GE(ms, form::kWaitMs);
    EXPECT_LE(ms, form::kWaitMs + 200);
  }
}

TEST_F(UsbFormTest, TheIconsDoubleClickAndItsMenuOpenTheWindowAndMinimiseHidesIt) {
  StartPrinter();
  ASSERT_TRUE(StartForm(StartMode::kHidden));
  HWND icon = form_.load()->IconWindow();
  ASSERT_TRUE(driver::ClickNotifyIcon(icon, form::kIconId, WM_LBUTTONDBLCLK));
  ASSERT_TRUE(Until([&] { return WindowShown(); }));
  EXPECT_EQ(Tab(), form::kStatusTab);
  ASSERT_TRUE(driver::Press(Window(), form::kMinimise));
  EXPECT_FALSE(WindowShown());

  ASSERT_TRUE(driver::ClickNotifyIcon(icon, form::kIconId, WM_RBUTTONDOWN));
  std::vector<windows::MenuView> menus;
  ASSERT_TRUE(Until([&] { return !(menus = windows::OpenMenus()).empty(); }));
  ASSERT_EQ(menus.front().items.size(), 3u);
  EXPECT_EQ(menus.front().items[0].text, u"開く(&O)");
  EXPECT_TRUE(menus.front().items[1].separator);
  EXPECT_EQ(menus.front().items[2].text, u"バージョン情報(&A)");
  // "開く" is the default item, drawn bold.
  EXPECT_TRUE(menus.front().items[0].isDefault);
  EXPECT_FALSE(menus.front().items[2].isDefault);
  // The taskbar lies along the bottom: the menu stands above the notification area.
  EXPECT_LE(menus.front().rect.bottom, GetSystemMetrics(SM_CYSCREEN) - 40);
  // A second right click while the menu is open opens no second one.
  PostMessageW(icon, form::kIconCallback, form::kIconId, WM_RBUTTONDOWN);
  ASSERT_TRUE(driver::ChooseMenuItem(menus.front().window, form::kMenuOpen));
  ASSERT_TRUE(Until([&] { return WindowShown(); }));
  EXPECT_EQ(Tab(), form::kStatusTab);
  EXPECT_TRUE(windows::OpenMenus().empty());
}

TEST_F(UsbFormTest, ADoubleClickThatComesWhileAPollRunsOpensTheWindowOnceThePollEnds) {
  ASSERT_NO_FATAL_FAILURE(StartWithAPollAhead(WM_LBUTTONDBLCLK));
  ExpectOpenedOnceAfterThePoll();
}

TEST_F(UsbFormTest, TheMenusOpenChosenWhileAPollRunsOpensTheWindowOnceThePollEnds) {
  // The right click comes during the poll, so the menu runs inside it.
  ASSERT_NO_FATAL_FAILURE(StartWithAPollAhead(WM_RBUTTONDOWN));
  std::vector<windows::MenuView> menus;
  ASSERT_TRUE(Until([&] { return !(menus = windows::OpenMenus()).empty(); }));
  EXPECT_EQ(form_.load()->Polls(), 1u);
  ASSERT_TRUE(driver::ChooseMenuItem(menus.front().window, form::kMenuOpen));
  ExpectOpenedOnceAfterThePoll();
}

// The menu opens by the tray where the desktop has it: below a tray at the
// top of the screen, above one at the bottom, on the screen either way.
TEST_F(UsbFormTest, TheIconsMenuOpensBesideTheTrayWhereverTheDesktopHasIt) {
  StartPrinter();
  ASSERT_TRUE(StartForm(StartMode::kHidden));
  HWND icon = form_.load()->IconWindow();
  const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
  const RECT trays[] = {{width - 64, 0, width, 24}, {width - 200, height - 30, width, height}};
  for (const RECT& tray : trays) {
    SCOPED_TRACE(tray.top);
    driver::SetTaskbar(windows::TaskbarAround(tray, width, height));
    ASSERT_TRUE(driver::ClickNotifyIcon(icon, form::kIconId, WM_RBUTTONDOWN));
    std::vector<windows::MenuView> menus;
    ASSERT_TRUE(Until([&] { return !(menus = windows::OpenMenus()).empty(); }));
    const RECT menu = menus.front().rect;
    if (tray.top == 0) {
      EXPECT_EQ(menu.top, tray.bottom);
    } else {
      EXPECT_EQ(menu.bottom, tray.top);
    }
    EXPECT_EQ(menu.right, tray.right);
    EXPECT_GE(menu.left, 0);
    ASSERT_TRUE(driver::DismissMenu(menus.front().window));
    ASSERT_TRUE(Until([&] { return windows::OpenMenus().empty(); }));
  }
  driver::SetTaskbar(std::nullopt);
}

TEST_F(UsbFormTest, TheVersionItemShowsTheLastTabAndATabChangePolls) {
  StartPrinter();
  ASSERT_TRUE(StartForm(StartMode::kHidden));
  HWND icon = form_.load()->IconWindow();
  ASSERT_TRUE(driver::ClickNotifyIcon(icon, form::kIconId, WM_RBUTTONDOWN));
  std::vector<windows::MenuView> menus;
  ASSERT_TRUE(Until([&] { return !(menus = windows::OpenMenus()).empty(); }));
  ASSERT_TRUE(driver::ChooseMenuItem(menus.front().window, form::kMenuVersion));
  ASSERT_TRUE(Until([&] { return WindowShown(); }));
  EXPECT_EQ(Tab(), form::kOtherTab);

  const std::uint32_t reads = printer_->Commands(usbcmd::kTestUnitReady);
  ASSERT_TRUE(driver::Select(Window(), form::kTabs, form::kSelectTab));
  EXPECT_EQ(Tab(), form::kSelectTab);
  EXPECT_EQ(printer_->Commands(usbcmd::kTestUnitReady), reads + 1);
  const auto view = driver::ViewOf(Window());
  ASSERT_TRUE(view);
  EXPECT_TRUE(view->Control(form::kSelectPrinters)->visible);
  EXPECT_FALSE(view->Control(form::kStatusPrinters)->visible);
  EXPECT_EQ(view->Control(form::kSelectPrinters)->state.items, std::vector<std::u16string>{u"USB:Unit1"});
}

TEST_F(UsbFormTest, ClosingAsksAndOnlyYesEndsTheProgramAndRemovesTheIcon) {
  StartPrinter();
  ASSERT_TRUE(StartForm(StartMode::kNormal));
  PostMessageW(Window(), WM_CLOSE, 0, 0);
  auto box = AwaitBox(u"プログラムを終了します。");
  ASSERT_TRUE(box);
  ASSERT_TRUE(driver::Press(box->handle, IDNO));
  EXPECT_TRUE(WindowShown());
  EXPECT_TRUE(IconShown());
  PostMessageW(Window(), WM_CLOSE, 0, 0);
  box = AwaitBox(u"プログラムを終了します。");
  ASSERT_TRUE(box);
  ASSERT_TRUE(driver::Press(box->handle, IDYES));
  ui_.join();
  EXPECT_TRUE(windows::NotifyIcons().empty());
}

TEST_F(UsbFormTest, WithNoPrinterTheBoxesSayNoPrinterAndEachPollScansAgain) {
  StartPrinter({.adapters = 1, .hostAdapter = 1});  // its adapter is not there yet
  ASSERT_TRUE(StartForm(StartMode::kPrinterSelection));
  EXPECT_EQ(Tab(), form::kSelectTab);
  const auto combo = windows::StateOf(GetDlgItem(Window(), form::kSelectPrinters));
  ASSERT_TRUE(combo);
  EXPECT_EQ(combo->items, std::vector<std::u16string>{u"No Printer"});
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(Window(), form::kSelectPrinters)));
  const std::uint32_t inquiries = printer_->Commands(usbcmd::kInquiry);
  ASSERT_TRUE(Polls(2));
  EXPECT_GT(printer_->Commands(usbcmd::kInquiry), inquiries);
  EXPECT_EQ(form_.load()->ErrorBoxes(), 0u);

  // A printer plugged in is found by the next poll's scan.
  printer_->Plug(2);
  ASSERT_TRUE(Until([&] {
    const auto state = windows::StateOf(GetDlgItem(Window(), form::kSelectPrinters));
    return state && state->items == std::vector<std::u16string>{u"USB:Unit1"};
  }));
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(Window(), form::kSelectPrinters)));
}

TEST_F(UsbFormTest, ThePrinterSavedInTheIniFileIsSelectedWhenItIsListed) {
  struct Case {
    const char* saved;
    std::u16string selected;
  };
  const Case cases[] = {{"  usb:unit3  ", u"USB:Unit3"}, {"USB:Unit7", u"USB:Unit1"}, {"", u"USB:Unit1"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.saved);
    test::TempSysroot own;
    StartPrinter({.alsoAt = {{0, 2}}});
    iniPath_ = own.Path() / "ZK710StatusMonitor.ini";
    std::ofstream(iniPath_) << "[MEDIASETTING]\r\nPRINTER=nothing\r\n[PRINTERSETTING]\r\nPRINTER=" << c.saved << "\r\n";
    ASSERT_TRUE(StartForm(StartMode::kNormal));
    const auto combo = windows::StateOf(GetDlgItem(Window(), form::kStatusPrinters));
    ASSERT_TRUE(combo);
    ASSERT_EQ(combo->items, (std::vector<std::u16string>{u"USB:Unit1", u"USB:Unit3"}));
    EXPECT_EQ(combo->items[static_cast<std::size_t>(combo->selection)], c.selected);
    EXPECT_EQ(state_.selectedName, c.selected);
    TearDown();
    printer_.reset();
  }
}

TEST_F(UsbFormTest, AMissingPortManagerAtStartIsToldAndEndsTheProgram) {
  StartPrinter();
  bool told = false;
  EXPECT_FALSE(StartForm(StartMode::kNormal, {u"GMN08CT", u"ZKABSENT", u"GMN09CT"}, [&] {
    if (auto box = Box(kPortManagerMissingText)) told = driver::Press(box->handle, IDOK);
    return true;
  }));
  EXPECT_TRUE(told);
}

TEST_F(NetFormTest, HiddenStartComesUpOnTheStatusTabWhenTheDoorOpensAndShowsReadyOnceShut) {
  std::string problem;
  printer_ = test::StartSettingsPrinter({}, problem);
  ASSERT_TRUE(printer_) << problem;
  state_.netLibraryPresent = true;
  ASSERT_TRUE(StartForm(StartMode::kHidden, LibraryNames::Installed(), OnceAnswered(*printer_)));
  EXPECT_FALSE(WindowShown());
  EXPECT_EQ(StateText(), kReady);
  ExpectDoorCycle(printer_->State());
}

}  // namespace
}  // namespace zk::statmon
