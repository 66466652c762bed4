// The wait before a settings write against the emulated printer: no window
// for an idle printer, a window that closes by itself once the printer is
// idle, and Cancel.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include "emulator/usb_printer.h"
#include "platform/clock/fake_clock.h"
#include "platform/windows/ui_driver.h"
#include "printeraccess/common/usb_commands.h"
#include "statusmonitor/printer_list.h"
#include "statusmonitor/wait_form.h"
#include "tests/statusmonitor/printer_fixtures.h"
#include "tests/support/temp_sysroot.h"

namespace zk::statmon {
namespace {

namespace driver = windows::driver;

// Fixture for the wait before a settings write. It runs an emulated USB printer and a FakeClock
// installed through ScopedClock, so rechecks come only when a test calls Advance. The wait itself
// runs on a thread of its own. Members are built in declaration order: clock_ comes before
// scoped_, which takes it, and waiter_ comes before access_, which takes it.
class WaitFormTest : public test::TempSysrootTest {
 protected:
  // The printer answers READ POSITION offline `busyReads` times.
  void Start(std::uint32_t busyReads) {
    // One fault entry per read number. With busyReads 3, reads 1, 2 and 3 answer with the sense
    // value and read 4 is the first plain answer. That is why the auto-close test expects four
    // reads.
    emu::UsbOptions options;
    for (std::uint32_t n = 1; n <= busyReads; ++n) {
      options.faults.push_back({usbcmd::kReadPosition, n, emu::UsbFaultAction::kSense, 0x02DC00});
    }
    std::string problem;
    printer_ = emu::UsbPrinter::Start(std::move(options), problem);
    ASSERT_TRUE(printer_) << problem;
    // The printer must already be running here, so the scan finds it and selects it into access_
    // and state_.
    SelectScannedUsbPrinter(access_, state_);
  }
  void TearDown() override {
    // The wait's thread is joined before the printer stops, so the thread has finished before the
    // printer goes away.
    if (ui_.joinable()) ui_.join();
    if (printer_) printer_->Stop();
  }

  // The wait runs on ui_ and its bool comes back through the future. The task sits in a shared_ptr
  // so its future can be taken here while the thread holds a copy of the pointer. Each timer
  // switch is appended to timerSwitches_: "+" for on, "-" for off.
  std::future<bool> RunWait() {
    auto task = std::make_shared<std::packaged_task<bool()>>([this] {
      return WaitUntilIdle(access_, state_, nullptr, [this](bool on) { timerSwitches_ += on ? "+" : "-"; });
    });
    auto result = task->get_future();
    ui_ = std::thread([task] { (*task)(); });
    return result;
  }

  // Finds the open dialog whose control 100 holds kWaitText. Returns nullopt when no such dialog
  // is shown.
  std::optional<driver::DialogView> WaitWindow() {
    for (const auto& dialog : driver::OpenDialogs()) {
      if (dialog.Text(100) == kWaitText) return dialog;
    }
    return std::nullopt;
  }

  FakeClock clock_;
  ScopedClock scoped_{clock_};
  std::unique_ptr<emu::UsbPrinter> printer_;
  ClockWaiter waiter_;
  PrinterAccess access_{waiter_};
  MonitorState state_;
  std::thread ui_;
  std::string timerSwitches_;
};

TEST_F(WaitFormTest, AnIdlePrinterTakesTheWriteAtOnce) {
  Start(0);
  auto result = RunWait();
  ASSERT_EQ(result.wait_for(std::chrono::seconds(20)), std::future_status::ready);
  EXPECT_TRUE(result.get());
  EXPECT_EQ(timerSwitches_, "");
  // An idle printer is asked once and no window or timer switch appears.
  EXPECT_EQ(printer_->Commands(usbcmd::kReadPosition), 1u);
}

TEST_F(WaitFormTest, TheWindowClosesByItselfOnceThePrinterIsIdle) {
  Start(3);
  auto result = RunWait();
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  bool seen = false;
  // Polls every 2 ms and advances the fake clock by one recheck interval on each pass, so every
  // recheck comes due. A real 20-second deadline bounds the loop.
  while (result.wait_for(std::chrono::milliseconds(2)) != std::future_status::ready &&
         std::chrono::steady_clock::now() < end) {
    if (auto window = WaitWindow()) {
      seen = true;
      EXPECT_EQ(window->caption, u"ZK-710ステータスモニタ");
      EXPECT_EQ(window->Text(IDCANCEL), u"キャンセル");
    }
    clock_.Advance(kBusyRecheckMs);
  }
  ASSERT_EQ(result.wait_for(std::chrono::seconds(0)), std::future_status::ready);
  EXPECT_TRUE(seen);
  EXPECT_TRUE(result.get());
  // Three offline reads plus the idle one make four.
  EXPECT_EQ(printer_->Commands(usbcmd::kReadPosition), 4u);
  // The timer is switched off once and then on once, in that order.
  EXPECT_EQ(timerSwitches_, "-+");
  EXPECT_FALSE(WaitWindow());
}

TEST_F(WaitFormTest, CancelWritesNothingAndAsksThePrinterNoMore) {
  // With 1000 offline reads the printer stays busy for the whole test, so only Cancel can end the
  // wait.
  Start(1000);
  auto result = RunWait();
  std::optional<driver::DialogView> window;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!(window = WaitWindow()) && std::chrono::steady_clock::now() < end) std::this_thread::yield();
  ASSERT_TRUE(window);
  ASSERT_TRUE(driver::Press(window->handle, IDCANCEL));
  ASSERT_EQ(result.wait_for(std::chrono::seconds(20)), std::future_status::ready);
  EXPECT_FALSE(result.get());
  const auto reads = printer_->Commands(usbcmd::kReadPosition);
  // Ten more recheck intervals add no position reads after Cancel.
  for (int i = 0; i < 10; ++i) clock_.Advance(kBusyRecheckMs);
  EXPECT_EQ(printer_->Commands(usbcmd::kReadPosition), reads);
  EXPECT_EQ(timerSwitches_, "-+");
}

}  // namespace
}  // namespace zk::statmon
