// The drawn caption's close box on a display without a window manager: a
// dialog with a system menu shows it as the renderer draws it, and a click
// on it closes the dialog as the system's close box does (WM_CLOSE), not
// while a modal box keeps the dialog disabled; a dialog without a system
// menu has none.
#include "platform/desktop/desktop_host.h"
#include "platform/windows/render/dialog_render.h"
#include "platform/windows/ui_driver.h"
#include "platform/windows/window_place.h"
#include "tests/platform/desktop/display_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <vector>

namespace close_box_desktop_test {

using zk::test::Await;
using zk::test::WindowThread;

std::atomic<int> closes{0};

INT_PTR Counting(HWND, UINT message, WPARAM, LPARAM) {
  if (message == WM_INITDIALOG) return TRUE;
  if (message != WM_CLOSE) return FALSE;
  ++closes;
  return TRUE;
}

using CloseBoxDesktopTest = zk::test::DisplayTest;

TEST_F(CloseBoxDesktopTest, AClickOnTheCaptionsCloseBoxClosesTheWindow) {
  DialogTemplate form;
  form.caption = u"Closable";
  form.style |= WS_VISIBLE | WS_SYSMENU;
  form.cx = 160;
  form.cy = 50;
  form.items = {{ControlClass::kButton, IDOK, u"OK", BS_DEFPUSHBUTTON, 55, 20, 50, 14}};
  WindowThread owner([&] { return CreateDialogIndirectParamW(nullptr, &form, nullptr, &Counting, 0); });
  const HWND dialog = owner.Window();
  ASSERT_NE(dialog, nullptr);
  const auto box = zk::windows::CloseBoxRect(dialog);
  ASSERT_TRUE(box);
  std::string problem;
  auto host = zk::desktop::DesktopHost::Start(problem);
  ASSERT_TRUE(host) << problem;
  const auto window = server_->FindWindow("Closable");
  ASSERT_TRUE(window);
  // The display shows the box as drawn: a white cross on the title bar.
  std::optional<zk::windows::RenderedWindow> shown;
  EXPECT_TRUE(Await([&] {
    shown = server_->Screenshot(*window);
    const auto drawn = zk::windows::RenderDialog(dialog);
    return shown && drawn && shown->rgb == drawn->rgb;
  }));
  ASSERT_TRUE(shown);
  const int middleX = (box->left + box->right) / 2, middleY = (box->top + box->bottom) / 2;
  const std::size_t middle = (static_cast<std::size_t>(middleY) * shown->width + middleX) * 3;
  EXPECT_EQ(std::vector<std::uint8_t>(shown->rgb.begin() + middle, shown->rgb.begin() + middle + 3),
            (std::vector<std::uint8_t>{255, 255, 255}));

  ASSERT_TRUE(server_->Click(*window, middleX, middleY));
  EXPECT_TRUE(Await([] { return closes.load() == 1; }));
  host.reset();
}

constexpr int kAgain = 90;
constexpr UINT kOpenBox = WM_USER + 1;
std::atomic<int> ownerCloses{0}, agains{0};

// A modal box, below its owner on the display; its close box cancels it.
DialogTemplate BoxForm() {
  DialogTemplate box;
  box.caption = u"Print now?";
  box.style |= WS_VISIBLE | WS_SYSMENU;
  box.cx = 140;
  box.cy = 40;
  box.items = {{ControlClass::kButton, kAgain, u"Again", BS_PUSHBUTTON, 45, 15, 50, 14}};
  return box;
}

INT_PTR Box(HWND box, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) {
    SetWindowPos(box, nullptr, 20, 220, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    return TRUE;
  }
  if (message != WM_COMMAND) return FALSE;
  if (CommandId(wParam) == kAgain) ++agains;
  if (CommandId(wParam) == IDCANCEL) EndDialog(box, IDCANCEL);
  return TRUE;
}

// Opens the box on kOpenBox; counts the WM_CLOSE it hears.
INT_PTR Owner(HWND dialog, UINT message, WPARAM, LPARAM) {
  if (message == WM_INITDIALOG) {
    SetWindowPos(dialog, nullptr, 20, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    return TRUE;
  }
  if (message == kOpenBox) {
    const DialogTemplate box = BoxForm();
    DialogBoxIndirectParamW(nullptr, &box, dialog, &Box, 0);
    return TRUE;
  }
  if (message != WM_CLOSE) return FALSE;
  ++ownerCloses;
  return TRUE;
}

TEST_F(CloseBoxDesktopTest, TheCloseBoxOfAWindowUnderAModalBoxDoesNothing) {
  DialogTemplate form;
  form.caption = u"Card owner";
  form.style |= WS_VISIBLE | WS_SYSMENU;
  form.cx = 160;
  form.cy = 50;
  WindowThread owner([&] { return CreateDialogIndirectParamW(nullptr, &form, nullptr, &Owner, 0); });
  const HWND dialog = owner.Window();
  ASSERT_NE(dialog, nullptr);
  const auto closeBox = zk::windows::CloseBoxRect(dialog);
  ASSERT_TRUE(closeBox);
  std::string problem;
  auto host = zk::desktop::DesktopHost::Start(problem);
  ASSERT_TRUE(host) << problem;
  const auto window = server_->FindWindow("Card owner");
  ASSERT_TRUE(window);
  PostMessageW(dialog, kOpenBox, 0, 0);
  const auto box = server_->FindWindow("Print now?");
  ASSERT_TRUE(box);
  ASSERT_FALSE(IsWindowEnabled(dialog));

  ASSERT_TRUE(server_->Click(*window, (closeBox->left + closeBox->right) / 2, (closeBox->top + closeBox->bottom) / 2));
  // The box takes a click after that one: the host has handled the click
  // on the owner by then.
  const auto again = zk::windows::ItemRect(BoxForm().items[0]);
  ASSERT_TRUE(server_->Click(*box, (again.left + again.right) / 2, (again.top + again.bottom) / 2));
  ASSERT_TRUE(Await([] { return agains.load() == 1; }));
  // What the host had not yet done of it, it never does once it has stopped.
  host.reset();
  EXPECT_TRUE(zk::windows::AwaitIdle(dialog));
  EXPECT_EQ(ownerCloses.load(), 0);

  // The box closed, the owner's close box closes it again.
  namespace driver = zk::windows::driver;
  EXPECT_FALSE(driver::Close(dialog));
  const auto open = driver::OpenDialogs();
  const auto shown = std::find_if(open.begin(), open.end(), [](const auto& d) { return d.caption == u"Print now?"; });
  ASSERT_NE(shown, open.end());
  ASSERT_TRUE(driver::Close(shown->handle));
  ASSERT_TRUE(Await([&] { return IsWindowEnabled(dialog) != FALSE; }));
  EXPECT_TRUE(driver::Close(dialog));
  EXPECT_EQ(ownerCloses.load(), 1);
}

TEST(CloseBoxTest, ADialogWithoutASystemMenuHasNone) {
  DialogTemplate form;
  form.caption = u"Fixed";
  form.cx = 100;
  form.cy = 40;
  const HWND dialog = CreateDialogIndirectParamW(nullptr, &form, nullptr, &Counting, 0);
  ASSERT_NE(dialog, nullptr);
  EXPECT_FALSE(zk::windows::CloseBoxRect(dialog));
  DestroyWindow(dialog);
}

}  // namespace close_box_desktop_test
