// What the desktop host's tests share: an X server of the test's own, and
// a thread that owns a window and runs its messages, as a program's
// user-interface thread does.
#pragma once

#include "platform/windows/dialogs.h"
#include "tests/platform/desktop/x_server.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <future>
#include <memory>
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
// program's user-interface thread does, until the test ends.
class WindowThread {
 public:
  template <class Make>
  explicit WindowThread(Make make) {
    std::promise<HWND> made;
    auto window = made.get_future();
    thread_ = std::thread([&made, make] {
      HWND handle = make();
      made.set_value(handle);
      MSG message;
      while (handle != nullptr && GetMessageW(&message, nullptr, 0, 0) && message.message != kQuit) {
        DispatchMessageW(&message);
      }
      if (IsWindow(handle)) DestroyWindow(handle);
    });
    window_ = window.get();
  }
  ~WindowThread() {
    PostMessageW(window_, kQuit, 0, 0);
    thread_.join();
  }
  HWND Window() const { return window_; }

 private:
  static constexpr UINT kQuit = WM_USER + 99;
  std::thread thread_;
  HWND window_ = nullptr;
};

}  // namespace zk::test
