// A window of a class of the test's own on a thread that takes its messages
// until the window is destroyed (its procedure posts the quit on
// WM_DESTROY); closed and joined when the test leaves.
#pragma once

#include "platform/windows/messages.h"

#include <future>
#include <thread>

namespace zk::test {

class PumpingWindow {
 public:
  PumpingWindow(const WCHAR* className, WNDPROC procedure) {
    WNDCLASSW c{};
    c.lpfnWndProc = procedure;
    c.lpszClassName = className;
    RegisterClassW(&c);  // once a process: a second time fails harmlessly
    std::promise<HWND> created;
    thread_ = std::thread([&] {
      created.set_value(CreateWindowExW(0, className, u"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr));
      MSG message{};
      while (GetMessageW(&message, nullptr, 0, 0)) DispatchMessageW(&message);
    });
    window_ = created.get_future().get();
  }
  ~PumpingWindow() {
    PostMessageW(window_, WM_CLOSE, 0, 0);
    thread_.join();
  }
  PumpingWindow(const PumpingWindow&) = delete;
  PumpingWindow& operator=(const PumpingWindow&) = delete;

  HWND Window() const { return window_; }

 private:
  HWND window_ = nullptr;
  std::thread thread_;
};

}  // namespace zk::test
