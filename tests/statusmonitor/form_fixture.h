// The main window on a thread of its own, as the program runs it, with the
// test acting as the user through the UI model's driver and moving a fake
// clock to bring the poll timer round.
#pragma once

#include <gtest/gtest.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "emulator/network_printer.h"
#include "emulator/printer_state.h"
#include "platform/clock/fake_clock.h"
#include "platform/windows/controls.h"
#include "platform/windows/ui_driver.h"
#include "platform/windows/window_info.h"
#include "statusmonitor/main_form.h"
#include "statusmonitor/main_form_ids.h"
#include "tests/support/temp_sysroot.h"

namespace zk::statmon {

class FormTest : public test::TempSysrootTest {
 protected:
  FormTest() { scoped_.emplace(clock_); }

  // Starts the window; false when its start ended the program. The time
  // moves on during the start (the search waits) once `mayAdvance` holds.
  // `beforeRun` runs on the window's thread between the start and its
  // message loop, so what it posts comes before any message the loop takes.
  bool StartForm(StartMode mode, LibraryNames names = LibraryNames::Installed(),
                 std::function<bool()> mayAdvance = [] { return true; },
                 std::function<void(MainForm&)> beforeRun = nullptr) {
    std::promise<bool> loaded;
    auto result = loaded.get_future();
    ui_ = std::thread([this, mode, names, beforeRun, &loaded] {
      MainForm form(state_, {mode, iniPath_, programFolder_, isAdministrator_, rights_}, names);
      form_ = &form;
      const bool ok = form.Load();
      if (ok && beforeRun) beforeRun(form);
      loaded.set_value(ok);
      if (ok) form.Run();
      form_ = nullptr;
    });
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (result.wait_for(std::chrono::milliseconds(2)) != std::future_status::ready) {
      if (std::chrono::steady_clock::now() > end) return false;
      if (mayAdvance()) clock_.Advance(form::kPollIntervalMs);
    }
    return result.get();
  }

  void TearDown() override {
    if (ui_.joinable()) {
      if (MainForm* form = form_.load()) PostMessageW(form->Window(), WM_ENDSESSION, 1, 0);
      ui_.join();
    }
  }

  // Moves the time on in timer steps until `done` holds (a bound for a
  // broken test, not a delay). The time moves only while the window's thread
  // waits for messages: a read it has in flight waits for the printer's
  // reply in real time, and moving the time under it would expire the read.
  bool Until(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      if (MainForm* form = form_.load()) windows::AwaitIdle(form->Window(), std::chrono::seconds(5));
      clock_.Advance(form::kPollIntervalMs);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }

  // Lets `polls` more polls run.
  bool Polls(std::uint32_t polls) {
    const std::uint32_t target = form_.load()->Polls() + polls;
    return Until([&] { return form_.load()->Polls() >= target; });
  }

  HWND Window() const { return form_.load()->Window(); }
  bool WindowShown() const {
    const auto view = windows::driver::ViewOf(Window());
    return view && view->visible;
  }
  std::u16string StateText() const {
    const auto view = windows::driver::ViewOf(Window());
    return view ? view->Text(form::kStateLabel) : std::u16string();
  }
  int Tab() const {
    const auto state = windows::StateOf(GetDlgItem(Window(), form::kTabs));
    return state ? state->selection : -1;
  }

  // Whether control `id` shows once the user has brought tab `tab` up.
  bool ShownOn(int tab, int id) {
    if (!windows::driver::Select(Window(), form::kTabs, tab)) return false;
    if (!Until([&] { return Tab() == tab; })) return false;
    const auto view = windows::driver::ViewOf(Window());
    const auto* control = view ? view->Control(id) : nullptr;
    return control != nullptr && control->visible;
  }

  // The open message box with this text, if any.
  std::optional<windows::driver::DialogView> Box(std::u16string_view text) const {
    for (const auto& dialog : windows::driver::OpenDialogs()) {
      if (dialog.handle != Window() && dialog.Text(kMessageBoxTextId) == text) return dialog;
    }
    return std::nullopt;
  }
  std::optional<windows::driver::DialogView> AwaitBox(std::u16string_view text) {
    std::optional<windows::driver::DialogView> box;
    Until([&] { return (box = Box(text)).has_value(); });
    return box;
  }

  // For StartForm with a network printer: the time moves on while the
  // search, answered by the printer, waits on its broadcast socket, and only
  // then: the reads that follow wait for replies in real time, and moving
  // the time under them would expire them.
  std::function<bool()> OnceAnswered(const emu::NetworkPrinter& printer) {
    return [this, &printer] {
      const auto entries = printer.Log().Entries();
      const bool answered = std::any_of(entries.begin(), entries.end(), [](const emu::LogEntry& e) {
        return e.direction == emu::LogEntry::Direction::kOut;
      });
      // The search's socket is the one that may broadcast.
      return answered && clock_.ParkedOn([](int fd) {
        int broadcast = 0;
        socklen_t size = sizeof broadcast;
        return ::getsockopt(fd, SOL_SOCKET, SO_BROADCAST, &broadcast, &size) == 0 && broadcast != 0;
      });
    };
  }

  std::filesystem::path iniPath_;  // the program's INI file, when the test writes one
  std::filesystem::path programFolder_;  // where the pictures lie; none when empty
  bool isAdministrator_ = false;
  RightsTable rights_{};
  // The printer's door opens: the window comes up on the status tab with
  // the door's message; shut again, the tab says ready.
  void ExpectDoorCycle(emu::PrinterState& printer) {
    printer.SetDoorOpen(true);
    ASSERT_TRUE(Until([&] { return WindowShown(); }));
    EXPECT_EQ(Tab(), form::kStatusTab);
    EXPECT_EQ(StateText(),
              u"エラー(0102D100 : プリンタドアが開いています。ドアを閉め、RESETとENTERボタンを押してプリンタを初期化してください。)");
    printer.SetDoorOpen(false);
    ASSERT_TRUE(Until([&] { return StateText() == u"レディ"; }));
    EXPECT_TRUE(WindowShown());
  }

  FakeClock clock_;
  std::optional<ScopedClock> scoped_;
  MonitorState state_;
  std::atomic<MainForm*> form_{nullptr};
  std::thread ui_;
};

// The window against a network printer the test starts.
class NetFormTest : public FormTest {
 protected:
  void TearDown() override {
    FormTest::TearDown();
    if (printer_) printer_->Stop();
  }
  std::unique_ptr<emu::NetworkPrinter> printer_;
};

}  // namespace zk::statmon
