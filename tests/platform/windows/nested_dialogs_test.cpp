// A dialog's button opens a modal dialog whose button asks a question in a
// message box: the user answers each as it appears, and a dialog nobody
// expected fails the test.
#include "platform/windows/dialogs.h"
#include "platform/windows/ui_driver.h"
#include "platform/windows/window_info.h"
#include "tests/platform/windows/await_dialogs.h"
#include "tests/support/temp_sysroot.h"
#include "tests/support/ui_user.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <atomic>
#include <future>

namespace {

namespace driver = zk::windows::driver;
using zk::test::UiUser;

// Ids of the outer dialog's Details button and the nested dialog's Check button.
constexpr int kDetails = 10, kCheck = 11;

// Each form has the given button and a Cancel, and is visible as soon as it is created.
DialogTemplate Form(const char16_t* caption, int button, const char16_t* label) {
  DialogTemplate form;
  form.caption = caption;
  form.fontFace = u"Arial";
  form.pointSize = 9;
  form.style |= WS_VISIBLE;
  form.cx = 160;
  form.cy = 60;
  form.items = {{ControlClass::kButton, button, label, WS_TABSTOP, 10, 10, 60, 14},
                {ControlClass::kButton, IDCANCEL, u"Cancel", WS_TABSTOP, 80, 10, 60, 14}};
  return form;
}

// Atomics, because the dialog threads write them and the test thread reads them.
std::atomic<INT_PTR> nestedResult{0};
std::atomic<int> questionAnswer{0};

// Check asks in a message box owned by this dialog; only IDYES ends it, with 5, while No leaves it
// open, and Cancel ends it with 0.
INT_PTR NestedProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message != WM_COMMAND) return message == WM_INITDIALOG ? TRUE : FALSE;
  if (CommandId(wParam) == kCheck) {
    const int answer = MessageBoxW(dialog, u"Clean the rollers now?", u"Confirm", MB_YESNO | MB_ICONQUESTION);
    questionAnswer = answer;
    if (answer == IDYES) EndDialog(dialog, 5);
  }
  if (CommandId(wParam) == IDCANCEL) EndDialog(dialog, 0);
  return TRUE;
}

INT_PTR OuterProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message != WM_COMMAND) return message == WM_INITDIALOG ? TRUE : FALSE;
  if (CommandId(wParam) == kDetails) {
    const DialogTemplate nested = Form(u"Details", kCheck, u"Check");
    // Runs the nested dialog modally with this dialog as its owner, so this procedure waits here
    // until it ends and then stores its result.
    nestedResult = DialogBoxIndirectParamW(nullptr, &nested, dialog, &NestedProcedure, 0);
  }
  if (CommandId(wParam) == IDCANCEL) EndDialog(dialog, 1);
  // Print (IDOK) shows an error box and ends nothing, so the outer dialog stays open after it.
  if (CommandId(wParam) == IDOK) MessageBoxW(dialog, u"Printer not found", u"Error", MB_OK | MB_ICONERROR);
  return TRUE;
}

class NestedDialogsTest : public zk::test::TempSysrootTest {};

TEST_F(NestedDialogsTest, ANestedDialogThenAMessageBoxAreAnsweredAsTheyAppear) {
  nestedResult = 0;
  questionAnswer = 0;
  // The outer modal loop runs on its own thread so the test thread stays free to act as the user.
  auto outer = std::async(std::launch::async, [] {
    const DialogTemplate form = Form(u"Maintenance", kDetails, u"Details");
    return DialogBoxIndirectParamW(nullptr, &form, nullptr, &OuterProcedure, 0);
  });
  const auto open = zk::test::AwaitDialogs(&driver::OpenDialogs);
  ASSERT_EQ(open.size(), 1u);
  const HWND main = open[0].handle;
  {
    UiUser user;
    ASSERT_TRUE(driver::Press(main, kDetails));
    // The nested dialog is modal: its owner no longer takes the user's input.
    EXPECT_FALSE(driver::ViewOf(main)->enabled);
    EXPECT_FALSE(driver::Press(main, kDetails));
    user.Expect(u"Details", [](const driver::DialogView& d) { EXPECT_TRUE(driver::Press(d.handle, kCheck)); })
        .Expect(u"Confirm", [](const driver::DialogView& d) {
          EXPECT_EQ(d.Text(kMessageBoxTextId), u"Clean the rollers now?");
          EXPECT_TRUE(driver::Press(d.handle, IDYES));
        });
    // Expects each of the two answers given in the order they were listed.
    EXPECT_TRUE(user.AnswerAll());
  }
  EXPECT_EQ(questionAnswer.load(), IDYES);
  EXPECT_EQ(nestedResult.load(), 5);
  // With the nested dialog ended, its owner takes input again.
  EXPECT_TRUE(driver::ViewOf(main)->enabled);
  EXPECT_TRUE(driver::Press(main, IDCANCEL));
  EXPECT_EQ(outer.get(), 1);
}

TEST_F(NestedDialogsTest, AnUnexpectedMessageBoxOrADialogLeftOpenFailsTheTest) {
  auto outer = std::async(std::launch::async, [] {
    DialogTemplate form = Form(u"Maintenance", kDetails, u"Details");
    form.items.push_back({ControlClass::kButton, IDOK, u"Print", WS_TABSTOP, 10, 30, 60, 14});
    return DialogBoxIndirectParamW(nullptr, &form, nullptr, &OuterProcedure, 0);
  });
  const auto open = zk::test::AwaitDialogs(&driver::OpenDialogs);
  ASSERT_EQ(open.size(), 1u);
  const HWND main = open[0].handle;
  // Passes only if the block raises a nonfatal failure whose message contains this text: the error
  // box appears where Details was expected, within 300 ms.
  EXPECT_NONFATAL_FAILURE(
      {
        UiUser user;
        driver::Press(main, IDOK);  // an error box nobody expects
        user.Expect(u"Details", [](const driver::DialogView&) {});
        user.AnswerAll(std::chrono::milliseconds(300));
      },
      "an unexpected dialog: \"Error\" saying \"Printer not found\"");
  EXPECT_EQ(driver::OpenDialogs().size(), 1u);  // the box was closed
  // The user's scope ends with Details still open, which must be reported as a failure.
  EXPECT_NONFATAL_FAILURE(
      {
        UiUser user;
        driver::Press(main, kDetails);
      },
      "a dialog was left open: \"Details\"");
  // Waits until the outer dialog is idle, then checks it is enabled, so the nested dialog no
  // longer holds it.
  ASSERT_TRUE(zk::windows::AwaitIdle(main));
  EXPECT_TRUE(driver::ViewOf(main)->enabled);
  EXPECT_TRUE(driver::Press(main, IDCANCEL));
  EXPECT_EQ(outer.get(), 1);
}

}  // namespace
