// Pictures on a display of the test's own: a message box shows its system
// icon, and a notification icon docked in a tray host shows its picture and
// the new one it is changed to, pixel for pixel as the renderer draws them.
#include "platform/desktop/desktop_host.h"
#include "platform/windows/images.h"
#include "platform/windows/render/dialog_render.h"
#include "platform/windows/render/notify_icon_render.h"
#include "platform/windows/shell_notify.h"
#include "platform/windows/ui_driver.h"
#include "tests/platform/desktop/display_test.h"
#include "tests/support/modal_task.h"

#include <gtest/gtest.h>

#include <future>

namespace icon_desktop_test {

namespace driver = zk::windows::driver;
using zk::test::Await;

constexpr UINT kIconId = 3;
constexpr UINT kIconMessage = WM_USER + 31;

using IconDesktopTest = zk::test::DisplayTest;

bool Same(const std::optional<zk::windows::RenderedWindow>& a, const std::optional<zk::windows::RenderedWindow>& b) {
  return a && b && a->width == b->width && a->height == b->height && a->rgb == b->rgb;
}

bool Shows(const zk::windows::RenderedWindow& image, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  for (std::size_t i = 0; i + 2 < image.rgb.size(); i += 3) {
    if (image.rgb[i] == r && image.rgb[i + 1] == g && image.rgb[i + 2] == b) return true;
  }
  return false;
}

TEST_F(IconDesktopTest, AMessageBoxShowsItsIconOnTheDisplayAsTheRendererDrawsIt) {
  const auto& server = server_;
  zk::test::ModalTask answer(
      [] { return MessageBoxW(nullptr, u"Ribbon low", u"Printer warning", MB_OK | MB_ICONWARNING); });
  std::string problem;
  auto host = zk::desktop::DesktopHost::Start(problem);
  ASSERT_TRUE(host) << problem;
  const auto window = server->FindWindow("Printer warning");
  ASSERT_TRUE(window);
  const auto open = driver::OpenDialogs();
  ASSERT_EQ(open.size(), 1u);
  const HWND box = open[0].handle;
  // The warning's yellow ground shows, and the whole window is the renderer's.
  EXPECT_TRUE(Await([&] { return Same(server->Screenshot(*window), zk::windows::RenderDialog(box)); }));
  const auto shot = server->Screenshot(*window);
  ASSERT_TRUE(shot);
  EXPECT_TRUE(Shows(*shot, 240, 190, 20));
  EXPECT_TRUE(driver::Press(box, IDOK));
  EXPECT_EQ(answer.get(), IDOK);
}

LRESULT OwnerProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(window, message, wParam, lParam);
}

// The owner's window, with its notification icon showing `icon`; null when
// the icon cannot be added.
HWND MakeIconOwner(HICON icon) {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = &OwnerProcedure;
  windowClass.lpszClassName = u"PictureIconOwner";
  RegisterClassW(&windowClass);
  HWND handle = CreateWindowExW(0, u"PictureIconOwner", u"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof data;
  data.hWnd = handle;
  data.uID = kIconId;
  data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  data.uCallbackMessage = kIconMessage;
  data.hIcon = icon;
  std::u16string(u"Card printer").copy(data.szTip, 127);
  return Shell_NotifyIconW(NIM_ADD, &data) ? handle : nullptr;
}

TEST_F(IconDesktopTest, ADockedNotificationIconShowsItsPictureAndItsNewOne) {
  const auto trayer = zk::test::FindProgram("trayer");
  if (!trayer) GTEST_SKIP() << "no tray host installed (scripts/packages.txt)";
  const auto& server = server_;
  ASSERT_TRUE(server->Launch(*trayer, {"--edge", "top", "--align", "right", "--SetDockType", "false",
                                       "--SetPartialStrut", "false", "--widthtype", "request", "--height", "24"}));
  const HICON information = LoadIconW(nullptr, IDI_INFORMATION);
  zk::test::WindowThread owner([information] { return MakeIconOwner(information); });
  ASSERT_NE(owner.Window(), nullptr);
  std::string problem;
  auto host = zk::desktop::DesktopHost::Start(problem);
  ASSERT_TRUE(host) << problem;
  const auto icon = server->FindWindow("Card printer");
  ASSERT_TRUE(icon);
  EXPECT_TRUE(Await([&] { return server->ParentOf(*icon).has_value(); }));
  // What the display shows is what the renderer draws at the size the tray gave.
  const auto rendered = [&] {
    const auto shot = server->Screenshot(*icon);
    const auto icons = zk::windows::NotifyIcons();
    if (!shot || icons.size() != 1) return std::optional<zk::windows::RenderedWindow>{};
    return zk::windows::RenderNotifyIcon(icons[0], static_cast<int>(shot->width), static_cast<int>(shot->height));
  };
  EXPECT_TRUE(Await([&] { return Same(server->Screenshot(*icon), rendered()); }));
  auto shot = server->Screenshot(*icon);
  ASSERT_TRUE(shot);
  EXPECT_TRUE(Shows(*shot, 40, 100, 200)) << "the information icon's blue";

  // Changed to the error icon, the docked icon shows it.
  NOTIFYICONDATAW change{};
  change.cbSize = sizeof change;
  change.hWnd = owner.Window();
  change.uID = kIconId;
  change.uFlags = NIF_ICON;
  change.hIcon = LoadIconW(nullptr, IDI_ERROR);
  ASSERT_TRUE(Shell_NotifyIconW(NIM_MODIFY, &change));
  EXPECT_TRUE(Await([&] {
    const auto now = server->Screenshot(*icon);
    return now && Shows(*now, 210, 40, 40) && Same(now, rendered());
  }));
}

}  // namespace icon_desktop_test
