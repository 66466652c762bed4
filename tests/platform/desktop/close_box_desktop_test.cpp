// The drawn caption's close box on a display without a window manager: a
// dialog with a system menu shows it as the renderer draws it, and a click
// on it closes the dialog as the system's close box does (WM_CLOSE); a
// dialog without a system menu has none.
#include "platform/desktop/desktop_host.h"
#include "platform/windows/render/dialog_render.h"
#include "tests/platform/desktop/display_test.h"

#include <gtest/gtest.h>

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
