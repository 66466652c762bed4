// Notification icons of the model: the table of adds, changes and removals,
// and a click reaching the icon's window as its callback message.
#include "platform/windows/shell_notify.h"

#include <gtest/gtest.h>

namespace {

// The message each icon asks to receive on its window when it is clicked.
constexpr UINT kCallback = WM_USER + 5;

LRESULT Plain(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(window, message, wParam, lParam);
}

// The class is registered once, on the first call, through the static initialiser; every call
// checks that it succeeded and makes a new window of size zero.
HWND MakeWindow() {
  static const bool registered = [] {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = &Plain;
    windowClass.lpszClassName = u"IconTestOwner";
    return RegisterClassW(&windowClass) != 0;
  }();
  EXPECT_TRUE(registered);
  return CreateWindowExW(0, u"IconTestOwner", u"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
}

// Builds an icon for the window and id that carries the callback message and the tip, with at most
// 127 characters copied into szTip.
NOTIFYICONDATAW Icon(HWND window, UINT id, const char16_t* tip) {
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof data;
  data.hWnd = window;
  data.uID = id;
  data.uFlags = NIF_MESSAGE | NIF_TIP;
  data.uCallbackMessage = kCallback;
  std::u16string(tip).copy(data.szTip, 127);
  return data;
}

TEST(NotifyIconTest, AddChangeAndRemoveFollowTheirRules) {
  HWND window = MakeWindow();
  auto first = Icon(window, 1, u"Ready");
  auto other = Icon(window, 2, u"Other");
  auto renamed = Icon(window, 1, u"Printing");
  auto stray = Icon(window, 9, u"Stray");
  // A handle that no call to MakeWindow returned; its add is refused and the table stays as it
  // was.
  auto orphan = Icon(reinterpret_cast<HWND>(std::uintptr_t{0x4}), 1, u"None");
  const struct {
    const char* name;
    DWORD message;
    NOTIFYICONDATAW* data;
    BOOL ok;
    // Expected tips in table order: a change keeps an icon in its place, so "Printing" stays
    // first.
    std::vector<std::u16string> tips;  // the icons afterwards
  } steps[] = {
      {"add", NIM_ADD, &first, TRUE, {u"Ready"}},
      {"add twice", NIM_ADD, &first, FALSE, {u"Ready"}},
      {"add another id", NIM_ADD, &other, TRUE, {u"Ready", u"Other"}},
      {"change", NIM_MODIFY, &renamed, TRUE, {u"Printing", u"Other"}},
      {"change one not there", NIM_MODIFY, &stray, FALSE, {u"Printing", u"Other"}},
      {"add for no window", NIM_ADD, &orphan, FALSE, {u"Printing", u"Other"}},
      {"remove", NIM_DELETE, &first, TRUE, {u"Other"}},
      {"remove again", NIM_DELETE, &first, FALSE, {u"Other"}},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    EXPECT_EQ(Shell_NotifyIconW(step.message, step.data), step.ok);
    std::vector<std::u16string> tips;
    for (const auto& icon : zk::windows::NotifyIcons()) tips.push_back(icon.tip);
    EXPECT_EQ(tips, step.tips);
  }
  // An icon goes with its window.
  DestroyWindow(window);
  // Destroying the window removes "Other", the icon still left on it.
  EXPECT_TRUE(zk::windows::NotifyIcons().empty());
}

TEST(NotifyIconTest, AClickIsPostedToTheIconsWindow) {
  HWND window = MakeWindow();
  auto icon = Icon(window, 7, u"Status");
  ASSERT_TRUE(Shell_NotifyIconW(NIM_ADD, &icon));
  // Id 8 names no icon, so the click is refused; the last PeekMessageW shows it posted nothing.
  EXPECT_FALSE(zk::windows::driver::ClickNotifyIcon(window, 8, WM_LBUTTONDBLCLK));
  ASSERT_TRUE(zk::windows::driver::ClickNotifyIcon(window, 7, WM_LBUTTONDBLCLK));
  MSG message{};
  ASSERT_TRUE(PeekMessageW(&message, window, 0, 0, PM_REMOVE));
  EXPECT_EQ(message.message, kCallback);
  EXPECT_EQ(message.wParam, 7u);
  // The callback carries the icon's id in wParam and the mouse message in lParam.
  EXPECT_EQ(message.lParam, static_cast<LPARAM>(WM_LBUTTONDBLCLK));
  EXPECT_FALSE(PeekMessageW(&message, window, 0, 0, PM_REMOVE));
  DestroyWindow(window);
}

}  // namespace
