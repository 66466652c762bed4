// The model's tracked popup menus shown as windows of their own at the
// places the model gave them. While one is open all of the user's mouse
// and keys are its: an item is chosen by a click (the button coming up on
// it); the keys (the arrows, Home, End, Enter, Escape, the marked letters
// with Alt or without) are the model's menu's. A click on another of the
// host's windows dismisses it. The highlight under the pointer shows at
// once and goes to the model; the choice goes to the model through the
// test driver's actions. Used on the host's thread only.
#pragma once

#include "platform/desktop/input_workers.h"
#include "platform/desktop/popup_window.h"
#include "platform/windows/menus.h"

#include <SDL.h>

#include <cstdint>
#include <map>
#include <memory>

namespace zk::desktop {

class MenuPopups {
 public:
  // `workers` outlives the menus.
  explicit MenuPopups(InputWorkers& workers) : workers_(workers) {}

  // Opens a window for each menu the model tracks, closes those done.
  void Sync();
  // The user's mouse and keys while a menu is open: true when a menu took
  // them (all of them, then).
  // Paints again the window `windowId` when it is one of these.
  void Exposed(std::uint32_t windowId);
  // Each open one takes the pointer again (see PopupWindow::GrabPointer).
  void Regrab();
  bool Handle(const SDL_Event& event);

 private:
  struct Popup {
    windows::MenuView view;
    int highlighted = -1;
    bool pressed = false;  // a button went down on it
    std::unique_ptr<PopupWindow> window;
  };

  void Paint(Popup& popup);
  void Choose(const Popup& popup, int index);
  void Key(Popup& popup, const SDL_Keysym& key);

  InputWorkers& workers_;
  std::map<HWND, Popup> popups_;  // by menu window
  HWND newest_ = nullptr;
};

}  // namespace zk::desktop
