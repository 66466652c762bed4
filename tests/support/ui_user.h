// The user of a test that shows dialogs: answers each dialog as it appears
// with the answer the test gave for it, in order. A dialog nobody expected
// (a message box above all) fails the test and is closed, and so is every
// dialog still open when the user leaves.
#pragma once

#include "platform/text/utf.h"
#include "platform/windows/ui_driver.h"
#include "platform/windows/window_info.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <functional>
#include <set>
#include <string>
#include <thread>

namespace zk::test {

class UiUser {
 public:
  using Answer = std::function<void(const windows::driver::DialogView&)>;

  // The dialogs open now are the test's own: neither answered nor left over.
  UiUser() {
    for (const auto& dialog : windows::driver::OpenDialogs()) known_.insert(dialog.handle);
  }
  ~UiUser() {
    for (const auto& dialog : windows::driver::OpenDialogs()) {
      if (known_.count(dialog.handle) != 0) continue;
      ADD_FAILURE() << "a dialog was left open: \"" << text::Narrow(dialog.caption) << "\"";
      Close(dialog.handle);
    }
  }
  UiUser(const UiUser&) = delete;
  UiUser& operator=(const UiUser&) = delete;

  // The next new dialog (or one that comes round again after another one
  // above it has gone) is expected to carry this caption.
  UiUser& Expect(std::u16string caption, Answer answer) {
    expected_.push_back({std::move(caption), std::move(answer)});
    return *this;
  }

  // Answers new dialogs until every expected one has had its answer; false
  // at the first dialog nobody expected, or when the bound (for a broken
  // test, not a delay) passed first.
  bool AnswerAll(std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!expected_.empty()) {
      if (std::chrono::steady_clock::now() > end) {
        ADD_FAILURE() << "no dialog \"" << text::Narrow(expected_.front().caption) << "\" appeared";
        return false;
      }
      const auto open = windows::driver::OpenDialogs();
      // The newest dialog the user can reach, unless it is the one just
      // answered: a dialog comes round again once another has come and gone.
      const auto next = std::find_if(open.rbegin(), open.rend(),
                                     [&](const auto& d) { return d.enabled && known_.count(d.handle) == 0; });
      if (next == open.rend() || next->handle == lastAnswered_) {
        std::this_thread::yield();
        continue;
      }
      lastAnswered_ = next->handle;
      if (next->caption != expected_.front().caption) {
        ADD_FAILURE() << "an unexpected dialog: \"" << text::Narrow(next->caption) << "\" saying \""
                      << text::Narrow(next->Text(kMessageBoxTextId)) << "\"";
        Close(next->handle);
        return false;
      }
      auto expected = std::move(expected_.front());
      expected_.pop_front();
      expected.answer(*next);
    }
    return true;
  }

 private:
  struct Expected {
    std::u16string caption;
    Answer answer;
  };

  // Escape first; a dialog that does not take it is ended all the same.
  static void Close(HWND dialog) {
    windows::driver::PressEscape(dialog);
    if (IsWindowVisible(dialog)) EndDialog(dialog, IDCANCEL);
    windows::AwaitIdle(dialog);
  }

  std::set<HWND> known_;
  HWND lastAnswered_ = nullptr;
  std::deque<Expected> expected_;
};

}  // namespace zk::test
