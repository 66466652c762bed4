// What the desktop host's tests share: an X server of the test's own, and
// a thread that owns a window and runs its messages, as a program's
// user-interface thread does.
#pragma once

#include "platform/windows/dialogs.h"
#include "tests/platform/desktop/x_server.h"
#include "tests/support/modal_task.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <atomic>
#include <future>
#include <memory>
#include <set>
#include <string>
#include <thread>

namespace zk::test {

// Each test on an X server of its own, which the host takes (DISPLAY).
class DisplayTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!FindProgram("Xvfb") || !FindProgram("xdotool")) {
      GTEST_SKIP() << "Xvfb or xdotool is not installed (scripts/packages.txt)";
    }
    std::string problem;
    server_ = XServer::Start(problem);
    ASSERT_TRUE(server_) << problem;
    ::setenv("DISPLAY", server_->Name().c_str(), 1);
  }

  std::unique_ptr<XServer> server_;
};

// A thread that owns a window made by `make` and runs its messages, as a
// program's user-interface thread does, until the test ends. A test that
// stopped early may leave that thread in a modal loop (a box the window
// opened): its end closes what was left open first.
class WindowThread {
 public:
  template <class Make>
  explicit WindowThread(Make make) {
    std::promise<HWND> made;
    auto window = made.get_future();
    std::promise<void> ended;
    ended_ = ended.get_future();
    thread_ = std::thread([this, &made, make, ended = std::move(ended)]() mutable {
      HWND handle = make();
      made.set_value(handle);
      MSG message;
      while (handle != nullptr && !quit_.load() && GetMessageW(&message, nullptr, 0, 0)) {
        DispatchMessageW(&message);
      }
      if (IsWindow(handle)) DestroyWindow(handle);
      ended.set_value();
    });
    window_ = window.get();
    kept_ = DialogsOpenNow();
  }
  ~WindowThread() {
    quit_.store(true);
    // Wakes the loop; a modal loop running meanwhile takes it, and the
    // outer loop sees the request once that has been closed.
    PostMessageW(window_, WM_NULL, 0, 0);
    CloseUntilEnded(kept_, [&] { return ended_.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
    thread_.join();
  }
  HWND Window() const { return window_; }

 private:
  std::future<void> ended_;
  std::atomic<bool> quit_{false};
  std::set<HWND> kept_;
  std::thread thread_;
  HWND window_ = nullptr;
};

}  // namespace zk::test
