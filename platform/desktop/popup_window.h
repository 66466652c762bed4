// A window of the display that is no dialog: a popup menu or a combo box's
// open list, shown above everything at a place of the screen, without a
// frame or the window manager's hand on it (override-redirect), painted
// with a picture of the renderer; it may hold the pointer so that a press
// outside the host's windows is seen. Used on the host's thread only.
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
  // Holds the pointer: while the window is shown, the pointer's presses
  // anywhere on the display reach the host: those on its windows as ever,
  // those outside them as the display's own events (SDL_SYSWMEVENT). The
  // host lets go when no popup is open; it takes the grab again each time
  // the window is exposed or focused and after a button comes up (the
  // display may refuse it before the window shows, and SDL lets go of the
  // pointer when a button comes up).
  void GrabPointer();
  // Whether the display's event (SDL_SYSWMEVENT) is such a press, outside
  // the host's windows.
  bool PressedOutside(const SDL_Event& event) const;
  // Hides the window and lets go of the pointer; the window stays, so that
  // keys the display still addresses to it are not lost.
  void Hide();

 private:
  explicit PopupWindow(SDL_Window* window) : window_(window) {}
  void Ungrab();

  SDL_Window* window_;
  windows::RenderedWindow shown_;
  bool grabbed_ = false;  // the pointer was taken for it
  bool hidden_ = false;
};

}  // namespace zk::desktop
