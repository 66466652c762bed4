// A combo box's list closed in the model: the display may go on addressing
// keys to the list's window until it has moved the keyboard to the dialog,
// and the host may read them late (a loaded machine). Those keys stay the
// dialog's however long that takes; the window goes once the keyboard is
// seen arriving elsewhere.
#include "platform/desktop/drop_down.h"
#include "platform/desktop/input_workers.h"
#include "platform/desktop/mirror_window.h"
#include "platform/windows/render/dialog_render.h"
#include "tests/platform/desktop/display_test.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>

namespace {

using zk::test::Await;

constexpr int kSurface = 80;

INT_PTR FinishProcedure(HWND dialog, UINT message, WPARAM, LPARAM) {
  if (message == WM_INITDIALOG) {
    for (const char16_t* finish : {u"Gloss", u"Matte", u"Satin"}) {
      SendDlgItemMessageW(dialog, kSurface, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(finish));
    }
    return TRUE;
  }
  return FALSE;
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

class ClosedListDesktopTest : public zk::test::DisplayTest {};

TEST_F(ClosedListDesktopTest, KeysStillAddressedToAClosedListReachItsDialogUntilTheKeyboardIsSeenElsewhere) {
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
