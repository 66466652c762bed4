// A combo box's open list on a display of the test's own closes, choosing
// nothing, on a press outside every window of the host (at the height of
// one of its rows, too) and when the keyboard goes to another program's
// window. Once it is closed in the model, the display may go on addressing
// keys to the list's window until it has moved the keyboard to the dialog,
// and the host may read them late (a loaded machine): those keys stay the
// dialog's however long that takes; the window goes once the keyboard is
// seen arriving elsewhere.
#include "platform/desktop/desktop_host.h"
#include "platform/desktop/drop_down.h"
#include "platform/desktop/input_workers.h"
#include "platform/desktop/mirror_window.h"
#include "platform/windows/render/dialog_render.h"
#include "platform/windows/ui_driver.h"
#include "tests/platform/desktop/display_test.h"

#include <gtest/gtest.h>

#include <SDL.h>
#include <X11/Xlib.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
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

// A dialog with the one drop-down list.
DialogTemplate FinishForm() {
  DialogTemplate form;
  form.caption = u"Card finish";
  form.fontFace = u"Arial";
  form.pointSize = 9;
  form.style |= WS_VISIBLE;
  form.cx = 120;
  form.cy = 80;
  form.items = {{ControlClass::kComboBox, kSurface, u"", CBS_DROPDOWNLIST | WS_TABSTOP, 10, 10, 90, 60}};
  return form;
}

// Where the window's corner is on the screen.
std::pair<int, int> CornerOf(const zk::test::XServer& server, zk::test::XWindow window) {
  int x = -1, y = -1;
  if (const auto shell = server.XdoTool({"getwindowgeometry", "--shell", std::to_string(window)})) {
    std::sscanf(shell->c_str(), "WINDOW=%*d\nX=%d\nY=%d", &x, &y);
  }
  return {x, y};
}

// The display's video for this thread, as the host has it on its own.
class VideoOnThisThread {
 public:
  VideoOnThisThread() {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    up_ = SDL_Init(SDL_INIT_VIDEO) == 0;
  }
  ~VideoOnThisThread() { SDL_Quit(); }
  bool Up() const { return up_; }

 private:
  bool up_ = false;
};

class DropListDesktopTest : public zk::test::DisplayTest {};

TEST_F(DropListDesktopTest, APressOutsideTheHostOrTheKeyboardLeavingClosesTheListChoosingNothing) {
  const DialogTemplate form = FinishForm();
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

TEST_F(DropListDesktopTest, KeysStillAddressedToAClosedListReachItsDialogUntilTheKeyboardIsSeenElsewhere) {
  const DialogTemplate form = FinishForm();
  zk::test::WindowThread owner([&] { return CreateDialogIndirectParamW(nullptr, &form, nullptr, &FinishProcedure, 0); });
  HWND dialog = owner.Window();
  ASSERT_NE(dialog, nullptr);
  const HWND combo = GetDlgItem(dialog, kSurface);

  VideoOnThisThread video;
  ASSERT_TRUE(video.Up()) << SDL_GetError();
  zk::desktop::InputWorkers workers(std::chrono::seconds(5));
  std::map<HWND, std::unique_ptr<zk::desktop::MirrorWindow>> mirrors;
  {
    const auto picture = zk::windows::RenderDialog(dialog);
    ASSERT_TRUE(picture);
    auto mirror = zk::desktop::MirrorWindow::Open(dialog, *picture, form.caption);
    ASSERT_TRUE(mirror);
    mirrors.emplace(dialog, std::move(mirror));
  }
  const std::uint32_t mirrorId = mirrors.at(dialog)->WindowId();
  zk::desktop::DropDowns drops(workers);
  // The host's reading of the display: focus arrivals go to the lists.
  auto read = [&](std::uint32_t until) {
    return Await([&] {
      SDL_Event event;
      bool arrived = false;
      while (SDL_PollEvent(&event) != 0) {
        if (event.type != SDL_WINDOWEVENT || event.window.event != SDL_WINDOWEVENT_FOCUS_GAINED) continue;
        drops.FocusGained(event.window.windowID);
        arrived = arrived || event.window.windowID == until;
      }
      return arrived;
    });
  };
  // The list's window: the one besides the dialog's that answers for it.
  auto listWindow = [&]() -> std::optional<std::uint32_t> {
    for (std::uint32_t id = 1; id < 64; ++id) {
      if (id != mirrorId && drops.ListOwner(id) == dialog) return id;
    }
    return std::nullopt;
  };

  SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
  drops.Sync(mirrors);
  const auto list = listWindow();
  ASSERT_TRUE(list);
  // Shown without a window manager, the list took the keyboard.
  ASSERT_TRUE(read(*list));

  SendMessageW(combo, CB_SHOWDROPDOWN, FALSE, 0);
  drops.Sync(mirrors);
  // The host looks at the model again and again before it reads the keys
  // the display addressed to the list meanwhile: they are still the dialog's.
  for (int look = 0; look < 100; ++look) drops.Sync(mirrors);
  EXPECT_EQ(drops.ListOwner(*list), dialog);

  // The keyboard arrives at the dialog: nothing more comes for the list.
  ASSERT_TRUE(read(mirrorId));
  drops.Sync(mirrors);
  EXPECT_EQ(drops.ListOwner(*list), std::nullopt);

  // And the dialog's going takes a closed list's window with it.
  SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
  drops.Sync(mirrors);
  const auto second = listWindow();
  ASSERT_TRUE(second);
  SendMessageW(combo, CB_SHOWDROPDOWN, FALSE, 0);
  drops.Sync(mirrors);
  EXPECT_EQ(drops.ListOwner(*second), dialog);
  mirrors.clear();
  drops.Sync(mirrors);
  EXPECT_EQ(drops.ListOwner(*second), std::nullopt);
}

}  // namespace
