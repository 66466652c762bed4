/*
 * Opens an SDL window sized to a rendered dialog picture and keeps it in step with the model.
 * Show, MoveTo, Compose and Caret each compare the new state with what was last applied and act
 * only on a change. Repaint draws three layers onto the window surface, in order: the picture, a
 * black caret bar, then a box with the input method's text under the edit field. BlitPicture
 * copies any renderer picture, the dialog or that box, at a given corner. A mirror comes only from
 * Open, which records the owner at that time.
 */
#include "platform/desktop/mirror_window.h"

#include "platform/text/utf.h"
#include "platform/windows/render/canvas.h"
#include "platform/windows/window_info.h"

#include <algorithm>

namespace zk::desktop {
namespace {

std::string Title(const std::u16string& caption) {
  // Captions that are not valid UTF-16 still get a title, through the narrowing fallback.
  return text::Utf16ToUtf8(caption).value_or(text::Narrow(caption));
}

}  // namespace

std::unique_ptr<MirrorWindow> MirrorWindow::Open(HWND dialog, const windows::RenderedWindow& picture,
                                                 const std::u16string& caption) {
  SDL_Window* window = SDL_CreateWindow(Title(caption).c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        static_cast<int>(picture.width), static_cast<int>(picture.height),
                                        SDL_WINDOW_HIDDEN);
  if (window == nullptr) return nullptr;
  const auto info = windows::Describe(dialog);
  // When Describe fails, the mirror has no owner.
  std::unique_ptr<MirrorWindow> mirror(new MirrorWindow(dialog, info ? info->parent : nullptr, window));
  mirror->caption_ = caption;
  mirror->shown_ = picture;
  // The picture is stored before the window shows, so the first Repaint has something to draw.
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
  // Same size and same bytes: nothing to redraw, though the title above may have changed.
  if (picture.width == shown_.width && picture.height == shown_.height && picture.rgb == shown_.rgb) return;
  if (picture.width != shown_.width || picture.height != shown_.height) {
    SDL_SetWindowSize(window_, static_cast<int>(picture.width), static_cast<int>(picture.height));
  }
  shown_ = picture;
  Repaint();
}

void BlitPicture(SDL_Surface* target, const windows::RenderedWindow& picture, int x, int y) {
  const int width = static_cast<int>(picture.width), height = static_cast<int>(picture.height);
  // The surface borrows the picture's bytes without copying them and is only read by the blit. A
  // row is width * 3 bytes in RGB24, so 100 pixels wide gives a pitch of 300.
  SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(picture.rgb.data()), width,
                                                           height, 24, width * 3, SDL_PIXELFORMAT_RGB24);
  if (source == nullptr) return;
  SDL_Rect at{x, y, width, height};
  SDL_BlitSurface(source, nullptr, target, &at);
  SDL_FreeSurface(source);
}

void MirrorWindow::Repaint() {
  SDL_Surface* target = SDL_GetWindowSurface(window_);
  // Before any picture arrives, or when the display gives no surface, nothing is drawn.
  if (target == nullptr || shown_.rgb.empty()) return;
  BlitPicture(target, shown_, 0, 0);
  if (caret_) {
    // The caret's edges become a width and height, so a caret with left 10 and right 11 is one
    // pixel wide.
    const SDL_Rect bar{caret_->left, caret_->top, caret_->right - caret_->left, caret_->bottom - caret_->top};
    SDL_FillRect(target, &bar, SDL_MapRGB(target->format, 0, 0, 0));
  }
  if (!composing_.empty()) {
    // A white box with the composed text underlined, as wide as the field.
    const int width = std::max(field_.right - field_.left, 8);
    const int height = windows::kLineHeight + 6;
    windows::Canvas box(width, height, u"Arial", 9);
    if (box.Ready()) {
      box.Fill(0, 0, width, height, windows::Rgb(255, 255, 255));
      box.Box(0, 0, width, height, windows::Rgb(0, 120, 215));
      box.Text(composing_, 3, 2, width - 2, height - 2, windows::Rgb(0, 0, 0));
      box.Fill(3, height - 4, width - 3, height - 3, windows::Rgb(0, 0, 0));
      const windows::RenderedWindow picture{static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height),
                                            box.Pixels()};
      // The box sits one pixel below the field's bottom edge and may cover the picture there.
      BlitPicture(target, picture, field_.left, field_.bottom + 1);
    }
  }
  // One update after all layers, so the display never shows the picture without its caret or box.
  SDL_UpdateWindowSurface(window_);
}

void MirrorWindow::TakeKeyboard() {
  SDL_RaiseWindow(window_);
  SDL_SetWindowInputFocus(window_);
}

void MirrorWindow::MoveTo(int x, int y) {
  // placed_ starts empty, so the first call always moves the window.
  if (placed_ == std::pair(x, y)) return;
  placed_ = std::pair(x, y);
  SDL_SetWindowPosition(window_, x, y);
}

void MirrorWindow::Compose(const std::u16string& text, const windows::PixelRect& field) {
  // Only the text is compared: the same text under a new field keeps the old field's place.
  if (text == composing_) return;
  composing_ = text;
  field_ = field;
  Repaint();
}

void MirrorWindow::Caret(const std::optional<windows::PixelRect>& caret) {
  const auto same = [](const windows::PixelRect& a, const windows::PixelRect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
  };
  // Both absent, or both present with equal edges, means nothing changed.
  if (caret.has_value() == caret_.has_value() && (!caret || same(*caret, *caret_))) return;
  caret_ = caret;
  Repaint();
}

}  // namespace zk::desktop
