#include "platform/desktop/popup_window.h"

#include "platform/desktop/mirror_window.h"

#include <algorithm>

// Xlib last: its macros would reach the headers above.
#include <SDL_syswm.h>

namespace zk::desktop {

std::unique_ptr<PopupWindow> PopupWindow::Open(const std::string& title, int x, int y,
                                               const windows::RenderedWindow& picture) {
  const int width = static_cast<int>(picture.width), height = static_cast<int>(picture.height);
  // The model's screen may be larger than the display: what would fall off
  // its edge moves in.
  SDL_Rect bounds{0, 0, width, height};
  if (SDL_GetDisplayBounds(0, &bounds) == 0) {
    x = std::clamp(x, bounds.x, std::max(bounds.x, bounds.x + bounds.w - width));
    y = std::clamp(y, bounds.y, std::max(bounds.y, bounds.y + bounds.h - height));
  }
  SDL_Window* window = SDL_CreateWindow(title.c_str(), x, y, width, height,
                                        SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS | SDL_WINDOW_POPUP_MENU |
                                            SDL_WINDOW_SKIP_TASKBAR | SDL_WINDOW_ALWAYS_ON_TOP);
  if (window == nullptr) return nullptr;
  std::unique_ptr<PopupWindow> popup(new PopupWindow(window));
  popup->shown_ = picture;
  SDL_ShowWindow(window);
  popup->Repaint();
  return popup;
}

PopupWindow::~PopupWindow() { SDL_DestroyWindow(window_); }

void PopupWindow::Show(const windows::RenderedWindow& picture) {
  if (picture.width == shown_.width && picture.height == shown_.height && picture.rgb == shown_.rgb) return;
  if (picture.width != shown_.width || picture.height != shown_.height) {
    SDL_SetWindowSize(window_, static_cast<int>(picture.width), static_cast<int>(picture.height));
  }
  shown_ = picture;
  Repaint();
}

void PopupWindow::Repaint() {
  SDL_Surface* target = SDL_GetWindowSurface(window_);
  if (target == nullptr || shown_.rgb.empty()) return;
  BlitPicture(target, shown_, 0, 0);
  SDL_UpdateWindowSurface(window_);
}

void PopupWindow::GrabPointer() {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window_, &info) || info.subsystem != SDL_SYSWM_X11) return;
  // Owner events: the host's own windows keep their presses.
  XGrabPointer(info.info.x11.display, info.info.x11.window, True,
                                  ButtonPressMask | ButtonReleaseMask | PointerMotionMask, GrabModeAsync,
                                  GrabModeAsync, 0, 0, CurrentTime);
}

bool PopupWindow::PressedOutside(const SDL_Event& event) const {
  // SDL drops a press off the window it reports; the display's own event
  // still tells it.
  if (event.type != SDL_SYSWMEVENT || event.syswm.msg == nullptr || event.syswm.msg->subsystem != SDL_SYSWM_X11) {
    return false;
  }
  const XEvent& x = event.syswm.msg->msg.x11.event;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (x.type != ButtonPress || !SDL_GetWindowWMInfo(window_, &info) || x.xbutton.window != info.info.x11.window) {
    return false;
  }
  int width = 0, height = 0;
  SDL_GetWindowSize(window_, &width, &height);
  return x.xbutton.x < 0 || x.xbutton.y < 0 || x.xbutton.x >= width || x.xbutton.y >= height;
}

}  // namespace zk::desktop
