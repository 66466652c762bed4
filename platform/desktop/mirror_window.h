// One top-level dialog of the model shown as a window of the display: its
// picture from the renderer, its caption as the window's title, and the
// host-side focus of its edit fields. Used on the host's thread only.
#pragma once

#include "platform/windows/render/dialog_render.h"

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace zk::desktop {

// Copies the picture into the window's surface with its corner at (x, y).
void BlitPicture(SDL_Surface* target, const windows::RenderedWindow& picture, int x, int y);

class MirrorWindow {
 public:
  // nullptr when the display refuses the window.
  static std::unique_ptr<MirrorWindow> Open(HWND dialog, const windows::RenderedWindow& picture,
                                            const std::u16string& caption);
  ~MirrorWindow();
  MirrorWindow(const MirrorWindow&) = delete;
  MirrorWindow& operator=(const MirrorWindow&) = delete;

  HWND Dialog() const { return dialog_; }
  // The window that owns the dialog (nullptr: none), as it was when the
  // mirror opened: the dialog may be gone when the mirror closes.
  HWND Owner() const { return owner_; }
  std::uint32_t WindowId() const { return SDL_GetWindowID(window_); }
  SDL_Window* Window() const { return window_; }
  // Shows the picture and caption where they differ from those shown.
  void Show(const windows::RenderedWindow& picture, const std::u16string& caption);
  // Paints the picture shown again (the display lost it).
  void Repaint();
  // Raises the window and gives it the keyboard; without a window manager
  // no one else would.
  void TakeKeyboard();
  // Puts the window's corner at (x, y) of the screen when the model placed
  // the dialog elsewhere than last time (MoveWindow, SetWindowPos).
  void MoveTo(int x, int y);
  // The text an input method is composing, shown in a box under `field`
  // until it is committed (empty: none). The model sees only committed text.
  void Compose(const std::u16string& text, const windows::PixelRect& field);
  // The caret of the field typed into, drawn over the picture; nullopt: none.
  void Caret(const std::optional<windows::PixelRect>& caret);

  // The edit field typed into (0: none), the dialog it is in (the mirrored
  // one or a page inside it) and where it shows; the control the left
  // button went down on, and its dialog.
  int focus = 0;
  HWND focusDialog = nullptr;
  windows::PixelRect focusRect;
  int pressed = 0;
  HWND pressedDialog = nullptr;
  // The left button went down on the drawn caption's close box.
  bool pressedClose = false;
  // The last key pressed went to an access key: the text the display makes
  // of it is no typing.
  bool accessKeyPressed = false;
  // The pressed control is a trackbar or scroll bar whose thumb is being
  // dragged, and the position the model was last told.
  bool sliding = false;
  int dragged = 0;
  // The thumb dragged is that of an own bar (SB_HORZ, SB_VERT) of the
  // pressed control, or of its dialog for `pressed` 0; SB_CTL: none. The
  // window it belongs to and that window's box in the picture.
  int pressedBar = SB_CTL;
  HWND pressedWindow = nullptr;
  windows::PixelRect pressedBox;
  // The pressed control is a field the pointer selects in while the button
  // is held, where the model was last told the selection ends, and whether
  // the pointer was then held past its left (-1) or right (1) edge.
  bool selecting = false;
  std::size_t selectedTo = 0;
  int heldSide = 0;
  // The control of the picture that had the model's keyboard focus when
  // the host last looked (null: none of them): the typing field follows
  // the model's focus only when that moves.
  HWND modelFocus = nullptr;

 private:
  MirrorWindow(HWND dialog, HWND owner, SDL_Window* window) : dialog_(dialog), owner_(owner), window_(window) {}

  HWND dialog_;
  HWND owner_;
  SDL_Window* window_;
  windows::RenderedWindow shown_;
  std::u16string caption_;
  std::u16string composing_;
  windows::PixelRect field_;
  std::optional<windows::PixelRect> caret_;
  std::optional<std::pair<int, int>> placed_;
};

}  // namespace zk::desktop
