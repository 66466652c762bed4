// A test's modal dialog: run from its template on a thread of its own,
// found by the driver, and closed with its Cancel button at the end, whose
// procedure ends it with 0.
#pragma once

#include "platform/windows/dialogs.h"
#include "platform/windows/ui_driver.h"
#include "tests/platform/windows/await_dialogs.h"

#include <gtest/gtest.h>

#include <future>
#include <utility>

namespace zk::test {

class ModalForm {
 public:
  ModalForm(DialogTemplate form, DLGPROC procedure) : form_(std::move(form)) {
    result_ = std::async(std::launch::async, [this, procedure] {
      return DialogBoxIndirectParamW(nullptr, &form_, nullptr, procedure, 0);
    });
    const auto open = AwaitDialogs(&windows::driver::OpenDialogs);
    if (open.size() == 1) dialog_ = open[0].handle;
  }
  ~ModalForm() {
    if (dialog_ != nullptr) {
      EXPECT_TRUE(windows::driver::Press(dialog_, IDCANCEL));
      EXPECT_EQ(result_.get(), 0);
    }
  }
  ModalForm(const ModalForm&) = delete;
  ModalForm& operator=(const ModalForm&) = delete;

  // The dialog; null when it did not open as the only one.
  HWND Dialog() const { return dialog_; }

 private:
  DialogTemplate form_;
  std::future<INT_PTR> result_;
  HWND dialog_ = nullptr;
};

}  // namespace zk::test
