// The keyboard goes where the program's windows are: a window the program
// shows takes it, also under a window manager that hands it to no one, and
// when a window closes, the program's other window has it back, so that
// the user's keys are never lost on the bare screen.
#include "platform/desktop/desktop_host.h"
#include "tests/platform/desktop/display_test.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>

namespace window_focus_desktop_test {

using zk::test::Await;
using zk::test::WindowThread;

constexpr int kPrint = 80, kAsk = 81;

std::atomic<int> printed{0};
std::atomic<int> answer{0};

// Print (the default button) counts its presses; kAsk, posted by the test,
// asks in a box of no owner, as a program's last word after its wizard.
INT_PTR Holder(HWND, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) return TRUE;
  if (message != WM_COMMAND) return FALSE;
  if (CommandId(wParam) == kPrint) printed.fetch_add(1);
  if (CommandId(wParam) == kAsk) answer = MessageBoxW(nullptr, u"Print the card now?", u"Printing", MB_OKCANCEL);
  return TRUE;
}

// Cancel (Escape) closes it.
INT_PTR Closing(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) return TRUE;
  if (message == WM_COMMAND && CommandId(wParam) == IDCANCEL) DestroyWindow(dialog);
  return TRUE;
}

DialogTemplate Form(const char16_t* caption) {
  DialogTemplate form;
  form.caption = caption;
  form.fontFace = u"Arial";
  form.pointSize = 9;
  form.style |= WS_VISIBLE;
  form.cx = 160;
  form.cy = 50;
  form.items = {{ControlClass::kButton, kPrint, u"Print", BS_DEFPUSHBUTTON | WS_TABSTOP, 20, 25, 50, 14},
                {ControlClass::kButton, IDCANCEL, u"Cancel", WS_TABSTOP, 90, 25, 50, 14}};
  return form;
}

class WindowFocusDesktopTest : public zk::test::DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    printed.store(0);
    answer.store(0);
  }
  void StartHost() {
    std::string problem;
    host_ = zk::desktop::DesktopHost::Start(problem);
    ASSERT_TRUE(host_) << problem;
  }
  // The keys go to the window that has the keyboard, never to the one under
  // the pointer: it rests on the bare screen.
  void PointerAway() { ASSERT_TRUE(server_->XdoTool({"mousemove", "--sync", "2", "2"})); }
  bool HasKeyboard(zk::test::XWindow window) {
    return Await([&] { return server_->KeyboardWindow() == window; });
  }
  void TearDown() override { host_.reset(); }

  std::unique_ptr<zk::desktop::DesktopHost> host_;
};

TEST_F(WindowFocusDesktopTest, ABoxShownUnderAWindowManagerThatGivesNoKeyboardTakesIt) {
  if (IsSkipped() || HasFatalFailure()) return;
  ASSERT_TRUE(server_->PretendWindowManager());
  const DialogTemplate form = Form(u"Card holder");
  WindowThread holder([&] { return CreateDialogIndirectParamW(nullptr, &form, nullptr, &Holder, 0); });
  ASSERT_NE(holder.Window(), nullptr);
  StartHost();
  const auto window = server_->FindWindow("Card holder");
  ASSERT_TRUE(window);
  EXPECT_TRUE(HasKeyboard(*window));
  PointerAway();
  PostMessageW(holder.Window(), WM_COMMAND, MakeCommand(kAsk, BN_CLICKED), 0);
  const auto box = server_->FindWindow("Printing");
  ASSERT_TRUE(box);
  ASSERT_TRUE(HasKeyboard(*box));
  ASSERT_TRUE(server_->XdoTool({"key", "Return"}));
  EXPECT_TRUE(Await([] { return answer.load() == IDOK; }));
}

TEST_F(WindowFocusDesktopTest, AClosedWindowGivesTheKeyboardToTheProgramsOtherOne) {
  if (IsSkipped() || HasFatalFailure()) return;
  const DialogTemplate first = Form(u"Card holder"), second = Form(u"Card issue");
  HWND issue = nullptr;
  WindowThread holder([&] {
    HWND made = CreateDialogIndirectParamW(nullptr, &first, nullptr, &Holder, 0);
    issue = CreateDialogIndirectParamW(nullptr, &second, nullptr, &Closing, 0);
    return made;
  });
  ASSERT_NE(issue, nullptr);
  StartHost();
  const auto holderWindow = server_->FindWindow("Card holder");
  const auto issueWindow = server_->FindWindow("Card issue");
  ASSERT_TRUE(holderWindow && issueWindow);
  // The newer window has the keyboard; Escape closes it.
  ASSERT_TRUE(HasKeyboard(*issueWindow));
  PointerAway();
  ASSERT_TRUE(server_->XdoTool({"key", "Escape"}));
  ASSERT_TRUE(Await([&] { return IsWindow(issue) == FALSE; }));
  // Enter presses the other window's default button.
  EXPECT_TRUE(HasKeyboard(*holderWindow));
  ASSERT_TRUE(server_->XdoTool({"key", "Return"}));
  EXPECT_TRUE(Await([] { return printed.load() == 1; }));
}

}  // namespace window_focus_desktop_test
