#include "platform/desktop/popup_window.h"

#include "platform/desktop/mirror_window.h"

#include <algorithm>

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

}  // namespace zk::desktop
