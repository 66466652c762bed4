// A window of the display that is no dialog: a popup menu or a combo box's
// open list, shown above everything at a place of the screen, without a
// frame or the window manager's hand on it (override-redirect), painted
// with a picture of the renderer. Used on the host's thread only.
#pragma once

#include "platform/windows/render/dialog_render.h"

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>

namespace zk::desktop {

class PopupWindow {
 public:
  // At (x, y) of the screen, kept inside the display; nullptr when the
  // display refuses the window. `title` names it for people and tools.
  static std::unique_ptr<PopupWindow> Open(const std::string& title, int x, int y,
                                           const windows::RenderedWindow& picture);
  ~PopupWindow();
  PopupWindow(const PopupWindow&) = delete;
  PopupWindow& operator=(const PopupWindow&) = delete;

  std::uint32_t WindowId() const { return SDL_GetWindowID(window_); }
  // Shows the picture where it differs from the one shown.
  void Show(const windows::RenderedWindow& picture);
  void Repaint();

 private:
  explicit PopupWindow(SDL_Window* window) : window_(window) {}

  SDL_Window* window_;
  windows::RenderedWindow shown_;
};

}  // namespace zk::desktop
