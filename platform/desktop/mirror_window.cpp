#include "platform/desktop/mirror_window.h"

#include "platform/text/utf.h"

namespace zk::desktop {
namespace {

std::string Title(const std::u16string& caption) {
  return text::Utf16ToUtf8(caption).value_or(text::Narrow(caption));
}

}  // namespace

std::unique_ptr<MirrorWindow> MirrorWindow::Open(HWND dialog, const windows::RenderedWindow& picture,
                                                 const std::u16string& caption) {
  SDL_Window* window = SDL_CreateWindow(Title(caption).c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        static_cast<int>(picture.width), static_cast<int>(picture.height),
                                        SDL_WINDOW_HIDDEN);
  if (window == nullptr) return nullptr;
  std::unique_ptr<MirrorWindow> mirror(new MirrorWindow(dialog, window));
  mirror->caption_ = caption;
  mirror->shown_ = picture;
  SDL_ShowWindow(window);
  mirror->Repaint();
  return mirror;
}

MirrorWindow::~MirrorWindow() { SDL_DestroyWindow(window_); }

void MirrorWindow::Show(const windows::RenderedWindow& picture, const std::u16string& caption) {
  if (caption != caption_) {
    caption_ = caption;
    SDL_SetWindowTitle(window_, Title(caption).c_str());
  }
  if (picture.width == shown_.width && picture.height == shown_.height && picture.rgb == shown_.rgb) return;
  if (picture.width != shown_.width || picture.height != shown_.height) {
    SDL_SetWindowSize(window_, static_cast<int>(picture.width), static_cast<int>(picture.height));
  }
  shown_ = picture;
  Repaint();
}

void MirrorWindow::Repaint() {
  SDL_Surface* target = SDL_GetWindowSurface(window_);
  if (target == nullptr || shown_.rgb.empty()) return;
  SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(
      shown_.rgb.data(), static_cast<int>(shown_.width), static_cast<int>(shown_.height), 24,
      static_cast<int>(shown_.width * 3), SDL_PIXELFORMAT_RGB24);
  if (source == nullptr) return;
  SDL_BlitSurface(source, nullptr, target, nullptr);
  SDL_FreeSurface(source);
  SDL_UpdateWindowSurface(window_);
}

}  // namespace zk::desktop
