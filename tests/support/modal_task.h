// A call that shows modal windows (a dialog box, a sheet, a program's whole
// user interface), run on a thread of its own as a program's user-interface
// thread runs it. A test that stops early (a failed assertion) leaves that
// thread in its modal loop, and waiting for it would never end: the task's
// end closes what was left open, newest first, and ends the test program
// when the call still has not returned within a bound.
#pragma once

#include "platform/text/utf.h"
#include "platform/windows/dialogs.h"
#include "platform/windows/ui_driver.h"
#include "platform/windows/window_info.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <set>
#include <thread>
#include <type_traits>
#include <utility>

namespace zk::test {

// How long the end of a test waits for a thread left in a modal loop: a
// bound on a hang, long enough for a slow end under the sanitizers.
inline constexpr std::chrono::seconds kModalEndWait{60};

// The top-level dialogs open now.
inline std::set<HWND> DialogsOpenNow() {
  std::set<HWND> open;
  for (const auto& dialog : windows::driver::OpenDialogs()) open.insert(dialog.handle);
  return open;
}

// Closes the dialogs opened since `kept` was taken, newest first (the one
// the user can reach), until `ended` holds. Escape first, as a user would;
// a dialog that does not take it is ended all the same. A thread that does
// not end within kModalEndWait cannot be waited for: the program ends,
// failing, rather than hang.
inline void CloseUntilEnded(const std::set<HWND>& kept, const std::function<bool()>& ended) {
  constexpr auto kStep = std::chrono::milliseconds(10);
  constexpr auto kDialogWait = std::chrono::seconds(2);
  const auto limit = std::chrono::steady_clock::now() + kModalEndWait;
  while (!ended()) {
    if (std::chrono::steady_clock::now() > limit) {
      std::fprintf(stderr, "a thread left in a modal loop did not end; the test program ends\n");
      std::fflush(stderr);
      std::abort();
    }
    const auto open = windows::driver::OpenDialogs();
    const auto newest = std::find_if(open.rbegin(), open.rend(),
                                     [&](const auto& d) { return d.enabled && kept.count(d.handle) == 0; });
    if (newest == open.rend()) {
      std::this_thread::sleep_for(kStep);
      continue;
    }
    std::fprintf(stderr, "closing \"%s\", left open\n", text::Narrow(newest->caption).c_str());
    windows::driver::PressEscape(newest->handle);
    windows::AwaitIdle(newest->handle, kDialogWait);
    if (IsWindowVisible(newest->handle)) EndDialog(newest->handle, IDCANCEL);
    windows::AwaitIdle(newest->handle, kDialogWait);
  }
}

template <class T>
class ModalTask {
 public:
  ModalTask() = default;
  template <class Call>
  explicit ModalTask(Call call) : kept_(DialogsOpenNow()), result_(std::async(std::launch::async, std::move(call))) {}
  ~ModalTask() { End(); }
  ModalTask(ModalTask&& other) noexcept = default;
  ModalTask& operator=(ModalTask&& other) noexcept {
    End();
    kept_ = std::move(other.kept_);
    result_ = std::move(other.result_);
    return *this;
  }

  bool valid() const { return result_.valid(); }
  T get() { return result_.get(); }
  template <class Rep, class Period>
  std::future_status wait_for(const std::chrono::duration<Rep, Period>& limit) const {
    return result_.wait_for(limit);
  }

 private:
  void End() {
    if (!result_.valid()) return;
    CloseUntilEnded(kept_, [&] { return result_.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
  }

  std::set<HWND> kept_;
  std::future<T> result_;
};

template <class Call>
ModalTask(Call) -> ModalTask<std::invoke_result_t<Call>>;

}  // namespace zk::test
