// The open list of a combo box shown as a window of its own under the
// closed box, while the model has the box dropped (the user's click, F4,
// Alt+Down, or the program's CB_SHOWDROPDOWN). An item is chosen by a
// click, or by the arrows (the model moves its choice, and the field with
// it) and Enter; Escape, F4, Alt with an arrow, a press anywhere off the
// list and its box (on another of the host's windows or outside them all:
// the list holds the pointer) or the keyboard going to a window not the
// host's closes the list. Other keys and typing are the dialog's (Tab
// moves on, the model closing the list). Only the row under the pointer is
// the host's: the choice, the opening and the closing are the model's,
// through the test driver's actions. Used on the host's thread only.
#pragma once

#include "platform/desktop/input_workers.h"
#include "platform/desktop/mirror_window.h"
#include "platform/desktop/popup_window.h"

#include <SDL.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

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
  // The mirrored dialog of the list (open, or closed while the display may
  // still address keys to it) whose window is `windowId`: the keys the
  // display addresses to the list are that dialog's.
  std::optional<HWND> ListOwner(std::uint32_t windowId) const;
  // The keyboard has arrived at window `windowId`: the closed lists'
  // windows go.
  void FocusGained(std::uint32_t windowId);

 private:
  struct List {
    HWND dialog = nullptr;  // the combo box's dialog: the mirrored one or a page
    int id = 0;
    windows::PixelRect box;  // its closed box in the mirror's picture
    windows::ControlState state;
    int highlighted = -1;
    std::unique_ptr<PopupWindow> popup;
  };

  // A closed list's window, hidden: the display gave it the keyboard, and
  // keys typed before the dialog took it back still come addressed to it,
  // however long the host takes to read them. It goes once the keyboard is
  // seen arriving elsewhere, or with its dialog.
  struct Closing {
    HWND mirrorDialog = nullptr;
    std::unique_ptr<PopupWindow> popup;
  };

  void Paint(HWND mirrorDialog, List& list);
  void Choose(HWND mirrorDialog, const List& list, int row);
  void Close(HWND mirrorDialog, const List& list);
  // The list's keys taken; false for those that are its dialog's.
  bool Key(HWND mirrorDialog, List& list, const SDL_Keysym& key);
  void Retire(HWND mirrorDialog, std::unique_ptr<PopupWindow> popup);

  InputWorkers& workers_;
  std::map<HWND, List> lists_;  // by mirrored dialog
  std::vector<Closing> closing_;
};

}  // namespace zk::desktop
