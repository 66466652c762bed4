// A modal dialog run on a thread of its own, with a procedure that records
// every WM_COMMAND and WM_NOTIFY it hears, for tests that act as the user
// from the test's thread. Each driver action is a sent message, so what the
// procedure heard is complete once the action returns.
#pragma once

#include "platform/windows/dialogs.h"
#include "platform/windows/ui_driver.h"
#include "tests/platform/windows/await_dialogs.h"

#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <mutex>
#include <utility>
#include <vector>

namespace zk::test {

using Command = std::pair<int, WORD>;

// The id of the dialog's control that has the focus; 0 for none.
inline int FocusedId(HWND dialog) {
  const auto view = windows::driver::ViewOf(dialog);
  if (!view) return 0;
  for (const auto& control : view->controls) {
    if (control.focused) return control.id;
  }
  return 0;
}

class ModalDialog {
 public:
  // `initialise` runs in WM_INITDIALOG on the dialog's thread.
  explicit ModalDialog(DialogTemplate form, std::function<void(HWND)> initialise = {})
      : form_(std::move(form)), initialise_(std::move(initialise)) {
    form_.style |= WS_VISIBLE;
    result_ = std::async(std::launch::async, [this] {
      return DialogBoxIndirectParamW(nullptr, &form_, nullptr, &Procedure, reinterpret_cast<LPARAM>(this));
    });
    const auto open = AwaitDialogs(&windows::driver::OpenDialogs);
    handle_ = open.empty() ? nullptr : open.front().handle;
  }
  ~ModalDialog() {
    if (result_.valid() && handle_ != nullptr && IsWindow(handle_)) {
      PostMessageW(handle_, WM_CLOSE, 0, 0);
    }
    if (result_.valid()) result_.wait();
  }

  HWND Handle() const { return handle_; }
  HWND Item(int id) const { return GetDlgItem(handle_, id); }
  // The commands heard since the last call.
  std::vector<Command> TakeCommands() {
    std::lock_guard guard(lock_);
    return std::exchange(commands_, {});
  }
  // Ends the dialog (as its Cancel) and returns its result.
  INT_PTR End() {
    PostMessageW(handle_, WM_CLOSE, 0, 0);
    return result_.get();
  }
  INT_PTR Result() { return result_.get(); }

 private:
  static INT_PTR Procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
      SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      auto* self = reinterpret_cast<ModalDialog*>(lParam);
      if (self->initialise_) self->initialise_(dialog);
      // The focus stays where `initialise` put it, nowhere without it: the
      // tests start from it, and hear only what they do.
      return FALSE;
    }
    auto* self = reinterpret_cast<ModalDialog*>(GetWindowLongPtrW(dialog, DWLP_USER));
    if (self == nullptr || message != WM_COMMAND) return FALSE;
    {
      std::lock_guard guard(self->lock_);
      self->commands_.emplace_back(CommandId(wParam), CommandCode(wParam));
    }
    if (CommandId(wParam) == IDOK || CommandId(wParam) == IDCANCEL) EndDialog(dialog, CommandId(wParam));
    return TRUE;
  }

  DialogTemplate form_;
  std::function<void(HWND)> initialise_;
  std::future<INT_PTR> result_;
  HWND handle_ = nullptr;
  std::mutex lock_;
  std::vector<Command> commands_;
};

}  // namespace zk::test
