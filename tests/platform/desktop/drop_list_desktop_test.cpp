// A combo box's open list on a display of the test's own closes, choosing
// nothing, on a press outside every window of the host (at the height of
// one of its rows, too) and when the keyboard goes to another program's
// window.
#include "platform/desktop/desktop_host.h"
#include "platform/windows/render/dialog_render.h"
#include "platform/windows/ui_driver.h"
#include "tests/platform/desktop/display_test.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <cstdio>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace {

using zk::test::Await;

constexpr int kSurface = 80;

struct Commands {
  std::mutex lock;
  std::vector<WORD> codes;  // the combo box's notifications, in order

  std::vector<WORD> Take() {
    std::lock_guard guard(lock);
    return std::exchange(codes, {});
  }
};
Commands commands;

INT_PTR FinishProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) {
    for (const char16_t* finish : {u"Gloss", u"Matte", u"Satin"}) {
      SendDlgItemMessageW(dialog, kSurface, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(finish));
    }
    SendDlgItemMessageW(dialog, kSurface, CB_SETCURSEL, 0, 0);
    return TRUE;
  }
  if (message == WM_COMMAND && CommandId(wParam) == kSurface) {
    std::lock_guard guard(commands.lock);
    commands.codes.push_back(CommandCode(wParam));
  }
  return FALSE;
}

// Where the window's corner is on the screen.
std::pair<int, int> CornerOf(const zk::test::XServer& server, zk::test::XWindow window) {
  int x = -1, y = -1;
  if (const auto shell = server.XdoTool({"getwindowgeometry", "--shell", std::to_string(window)})) {
    std::sscanf(shell->c_str(), "WINDOW=%*d\nX=%d\nY=%d", &x, &y);
  }
  return {x, y};
}

class DropListDesktopTest : public zk::test::DisplayTest {};

TEST_F(DropListDesktopTest, APressOutsideTheHostOrTheKeyboardLeavingClosesTheListChoosingNothing) {
  DialogTemplate form;
  form.caption = u"Card finish";
  form.fontFace = u"Arial";
  form.pointSize = 9;
  form.style |= WS_VISIBLE;
  form.cx = 120;
  form.cy = 80;
  form.items = {{ControlClass::kComboBox, kSurface, u"", CBS_DROPDOWNLIST | WS_TABSTOP, 10, 10, 90, 60}};
  zk::test::WindowThread owner([&] { return CreateDialogIndirectParamW(nullptr, &form, nullptr, &FinishProcedure, 0); });
  HWND dialog = owner.Window();
  ASSERT_NE(dialog, nullptr);
  std::string problem;
  auto host = zk::desktop::DesktopHost::Start(problem);
  ASSERT_TRUE(host) << problem;
  const auto window = server_->FindWindow("Card finish");
  ASSERT_TRUE(window);
  auto combo = [&] { return zk::windows::driver::ViewOf(dialog)->Control(kSurface)->state; };
  const auto box = zk::windows::HitRect(form.items[0]);
  int clicks = 0;
  // Elsewhere on the box each time: a move onto where the pointer is would
  // never end.
  auto open = [&] {
    const auto [x, y] = std::pair((box.left + box.right) / 2 + clicks++, (box.top + box.bottom) / 2);
    return server_->Click(*window, x, y) && Await([&] { return combo().dropped; }) &&
           server_->FindWindow("Drop-down list").has_value();
  };
  commands.Take();

  // A press far left of the list, at the height of its third row, outside
  // every window of the host: the list closes and the choice stays.
  ASSERT_TRUE(open());
  const auto list = server_->FindWindow("Drop-down list");
  ASSERT_TRUE(list);
  const auto [listX, listY] = CornerOf(*server_, *list);
  ASSERT_GT(listX, 40);
  int row = 0;
  while (zk::windows::DropRowAt(row) != 2) ++row;
  ASSERT_TRUE(server_->XdoTool({"mousemove", "--sync", "5", std::to_string(listY + row + 4), "click", "1"}));
  EXPECT_TRUE(Await([&] { return !combo().dropped; }));
  EXPECT_EQ(combo().selection, 0);
  EXPECT_TRUE(Await([&] { return commands.Take() == std::vector<WORD>{CBN_DROPDOWN, CBN_CLOSEUP}; }));

  // The keyboard goes to another program's window: the list closes.
  ASSERT_TRUE(open());
  Display* other = XOpenDisplay(server_->Name().c_str());
  ASSERT_NE(other, nullptr);
  const Window elsewhere = XCreateSimpleWindow(other, DefaultRootWindow(other), 0, 600, 100, 100, 0, 0, 0);
  XMapWindow(other, elsewhere);
  XSync(other, False);
  EXPECT_TRUE(Await([&] {
    XWindowAttributes attributes;
    XGetWindowAttributes(other, elsewhere, &attributes);
    if (attributes.map_state != IsViewable) return false;
    XSetInputFocus(other, elsewhere, RevertToParent, CurrentTime);
    XSync(other, False);
    return !combo().dropped;
  }));
  EXPECT_EQ(combo().selection, 0);
  XCloseDisplay(other);
  EXPECT_TRUE(Await([&] { return commands.Take() == std::vector<WORD>{CBN_DROPDOWN, CBN_CLOSEUP}; }));

  // Still usable after: opened again, a click on its second row chooses it.
  ASSERT_TRUE(open());
  const auto again = server_->FindWindow("Drop-down list");
  ASSERT_TRUE(again);
  row = 0;
  while (zk::windows::DropRowAt(row) != 1) ++row;
  ASSERT_TRUE(server_->Click(*again, 20, row + 4));
  EXPECT_TRUE(Await([&] { return !combo().dropped && combo().selection == 1; }));
}

}  // namespace
