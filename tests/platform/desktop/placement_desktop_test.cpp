// A dialog changed while it shows, on a display of the test's own: a click
// moves a bitmap button and makes the dialog larger; the real window takes
// the new size and shows the button (and a trackbar's ticks) pixel for pixel
// as the renderer draws them, where the program put it, and a click at the
// button's new place presses it.
#include "platform/desktop/desktop_host.h"
#include "platform/gdi/dc.h"
#include "platform/windows/render/dialog_render.h"
#include "platform/windows/ui_driver.h"
#include "platform/windows/window_place.h"
#include "tests/platform/desktop/display_test.h"
#include "tests/platform/windows/two_colour_bitmap.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>

namespace placement_desktop_test {

using zk::test::Await;
using zk::test::WindowThread;

constexpr int kGrow = 51, kMoved = 52, kSpeed = 53;

std::atomic<int> movedClicks{0};
HBITMAP picture = nullptr;

INT_PTR Growing(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) {
    SendDlgItemMessageW(dialog, kMoved, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(picture));
    SendDlgItemMessageW(dialog, kSpeed, TBM_SETRANGE, TRUE, MakeRange(0, 8));
    SendDlgItemMessageW(dialog, kSpeed, TBM_SETTICFREQ, 2, 0);
    return TRUE;
  }
  if (message != WM_COMMAND) return FALSE;
  if (CommandId(wParam) == kGrow) {
    MoveWindow(GetDlgItem(dialog, kMoved), 260, 120, 60, 40, TRUE);
    MoveWindow(dialog, 40, 30, 360, 220, TRUE);
  }
  if (CommandId(wParam) == kMoved) ++movedClicks;
  return TRUE;
}

using PlacementDesktopTest = zk::test::DisplayTest;

bool Same(const std::optional<zk::windows::RenderedWindow>& a, const std::optional<zk::windows::RenderedWindow>& b) {
  return a && b && a->width == b->width && a->height == b->height && a->rgb == b->rgb;
}

TEST_F(PlacementDesktopTest, AMovedBitmapButtonAndAGrownDialogShowAndTakeClicksWhereTheyNowLie) {
  picture = zk::test::TwoColourBitmap(24, 16, RGB(220, 0, 0), RGB(0, 0, 230));
  ASSERT_NE(picture, nullptr);
  DialogTemplate form;
  form.caption = u"Placement";
  form.style |= WS_VISIBLE;
  form.cx = 160;
  form.cy = 60;
  form.items = {{ControlClass::kButton, kGrow, u"Grow", BS_PUSHBUTTON, 10, 10, 50, 14},
                {ControlClass::kButton, kMoved, u"", BS_PUSHBUTTON | BS_BITMAP, 70, 10, 40, 20},
                {ControlClass::kTrackbar, kSpeed, u"", TBS_AUTOTICKS, 10, 35, 140, 16}};
  WindowThread owner([&] { return CreateDialogIndirectParamW(nullptr, &form, nullptr, &Growing, 0); });
  const HWND dialog = owner.Window();
  ASSERT_NE(dialog, nullptr);
  std::string problem;
  auto host = zk::desktop::DesktopHost::Start(problem);
  ASSERT_TRUE(host) << problem;
  const auto window = server_->FindWindow("Placement");
  ASSERT_TRUE(window);
  EXPECT_TRUE(Await([&] { return Same(server_->Screenshot(*window), zk::windows::RenderDialog(dialog)); }));

  const auto grow = zk::windows::ItemRect(form.items[0]);
  ASSERT_TRUE(server_->Click(*window, (grow.left + grow.right) / 2, (grow.top + grow.bottom) / 2));
  EXPECT_TRUE(Await([&] {
    const auto shot = server_->Screenshot(*window);
    return shot && shot->width == 360 && shot->height == 220 && Same(shot, zk::windows::RenderDialog(dialog));
  }));
  // The window went where the program put it.
  EXPECT_TRUE(Await([&] {
    const auto geometry = server_->XdoTool({"getwindowgeometry", std::to_string(*window)});
    return geometry && geometry->find("Position: 40,30") != std::string::npos;
  }));
  // Where the button was, the dialog's face; a click at its new place presses it.
  const auto moved = zk::windows::ItemOf(GetDlgItem(dialog, kMoved));
  ASSERT_TRUE(moved);
  const auto box = zk::windows::ItemRect(*moved);
  EXPECT_EQ(box.left, 3 + 260);
  ASSERT_TRUE(server_->Click(*window, (box.left + box.right) / 2, (box.top + box.bottom) / 2));
  EXPECT_TRUE(Await([] { return movedClicks.load() == 1; }));
  host.reset();
  DeleteObject(picture);
}

}  // namespace placement_desktop_test
