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

PopupWindow::~PopupWindow() {
  Ungrab();
  SDL_DestroyWindow(window_);
}

void PopupWindow::Ungrab() {
  // The root's grab does not end with the window.
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (grabbed_ && SDL_GetWindowWMInfo(window_, &info) && info.subsystem == SDL_SYSWM_X11) {
    XUngrabPointer(info.info.x11.display, CurrentTime);
    XFlush(info.info.x11.display);
  }
  grabbed_ = false;
}

void PopupWindow::Hide() {
  Ungrab();
  hidden_ = true;
  SDL_HideWindow(window_);
}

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
  if (hidden_) return;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window_, &info) || info.subsystem != SDL_SYSWM_X11) return;
  // Owner events: the host's own windows keep their presses. The grab is
  // the root window's, which SDL does not know: SDL lets go of any grab when
  // the pointer enters one of its windows that it did not grab itself.
  grabbed_ = XGrabPointer(info.info.x11.display, DefaultRootWindow(info.info.x11.display), True,
                          ButtonPressMask | ButtonReleaseMask | PointerMotionMask, GrabModeAsync, GrabModeAsync, 0,
                          0, CurrentTime) == GrabSuccess ||
             grabbed_;
}

bool PopupWindow::PressedOutside(const SDL_Event& event) const {
  // A press the grab reports to the root window lies outside the host's
  // windows: SDL drops it, the display's own event still tells it.
  if (event.type != SDL_SYSWMEVENT || event.syswm.msg == nullptr || event.syswm.msg->subsystem != SDL_SYSWM_X11) {
    return false;
  }
  const XEvent& x = event.syswm.msg->msg.x11.event;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  return x.type == ButtonPress && SDL_GetWindowWMInfo(window_, &info) &&
         x.xbutton.window == DefaultRootWindow(info.info.x11.display);
}

}  // namespace zk::desktop
