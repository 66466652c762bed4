// The open list of a combo box shown as a window of its own under the
// closed box, while the model has the box dropped (the user's click, or
// the program's CB_SHOWDROPDOWN). An item is chosen by a click or by the
// arrows and Enter; Escape, a press anywhere off the list and its box (on
// another of the host's windows or outside them all: the list holds the
// pointer) or the keyboard going to a window not the host's closes the
// list, choosing nothing. Only the highlighted row is the host's: the
// choice, the opening and the closing are the model's, through the test
// driver's actions. Used on the host's thread only.
#pragma once

#include "platform/desktop/input_workers.h"
#include "platform/desktop/mirror_window.h"
#include "platform/desktop/popup_window.h"

#include <SDL.h>

#include <cstdint>
#include <map>
#include <memory>

namespace zk::desktop {

class DropDowns {
 public:
  // `workers` outlives the lists.
  explicit DropDowns(InputWorkers& workers) : workers_(workers) {}

  // Opens the list of each mirror's dropped combo box, closes the others.
  void Sync(const std::map<HWND, std::unique_ptr<MirrorWindow>>& mirrors);
  // Paints again the window `windowId` when it is one of these, and takes
  // the pointer again.
  void Exposed(std::uint32_t windowId);
  // Each open list takes the pointer again (see PopupWindow::GrabPointer).
  void Regrab();
  // Input aimed at a list, or at a host window while a list is open (the
  // display's own events too); true when a list took it.
  bool Handle(const SDL_Event& event, MirrorWindow* mirror);
  // The keyboard has left the host's windows: every list closes.
  void FocusLeft();

 private:
  struct List {
    HWND dialog = nullptr;  // the combo box's dialog: the mirrored one or a page
    int id = 0;
    windows::PixelRect box;  // its closed box in the mirror's picture
    windows::ControlState state;
    int highlighted = -1;
    std::unique_ptr<PopupWindow> popup;
  };

  void Paint(HWND mirrorDialog, List& list);
  void Choose(HWND mirrorDialog, const List& list, int row);
  void Close(HWND mirrorDialog, const List& list);
  bool Key(HWND mirrorDialog, List& list, SDL_Keycode key);

  InputWorkers& workers_;
  std::map<HWND, List> lists_;  // by mirrored dialog
};

}  // namespace zk::desktop
