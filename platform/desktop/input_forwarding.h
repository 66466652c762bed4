// What the user's input on a mirror window does to the model: the same
// actions as the test driver's (press, type, select, the dialog's keys),
// sent to the dialog's own thread, off the host's thread. No control logic
// lives here: which control is under the pointer (in the dialog or a page
// inside it) comes from the renderer's layout, what a control or a key does
// from the model.
#pragma once

#include "platform/desktop/desktop_clipboard.h"
#include "platform/desktop/input_workers.h"
#include "platform/desktop/mirror_window.h"
#include "platform/windows/ui_driver.h"

#include <SDL.h>

#include <optional>
#include <vector>

namespace zk::desktop {

// A control of the picture: the dialog it belongs to (the mirrored one or
// a page inside it), where that dialog lies in the picture and the box
// the dialog's controls show in.
struct Target {
  HWND dialog = nullptr;
  windows::ClientOrigin origin;
  windows::driver::ControlView control;
  DialogItem item;
  windows::PixelRect clip;
};

// The controls the user could act on in the picture of `dialog`: buttons
// other than group boxes, edit fields, combo and list boxes, tabs...; those
// of a page inside it last, as it lies above.
std::vector<Target> Controls(HWND dialog);

// The virtual key of a letter or digit, the keys that can be access keys
// of a control or a menu item; 0 for others.
WPARAM AccessKeyOf(SDL_Keycode key);

// Finds what the input is aimed at now, and hands the action to `workers`:
// the host's thread never waits for a dialog. A paste takes the desktop's
// clipboard text from `clipboard`.
void ForwardInput(MirrorWindow& mirror, const SDL_Event& event, InputWorkers& workers, DesktopClipboard& clipboard);

// A click on the close box, the drawn caption's or the window manager's:
// the dialog closes as from its own (driver::Close), where the user can
// reach it: not while a modal box keeps it disabled.
void CloseMirrored(MirrorWindow& mirror, InputWorkers& workers);

// Shows the caret of the mirror's typing field where the model has it.
void ShowCaret(MirrorWindow& mirror);

// The typing field follows the model's keyboard focus where that has moved
// to another control of the mirror's picture (Tab, a click): an edit or a
// combo box's field takes the typing, any other control takes it away.
void FollowFocus(MirrorWindow& mirror);

// The mirror has the keyboard back (a window it owned closed and took the
// model's focus with it): the field typed into takes the focus again, its
// caret where it was, for the keys that only the focused control hears.
void FocusAgain(MirrorWindow& mirror, InputWorkers& workers);

}  // namespace zk::desktop
