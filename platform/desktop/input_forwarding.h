// What the user's input on a mirror window does to the model: the same
// actions as the test driver's (press, type, select, the dialog's keys),
// sent to the dialog's own thread, off the host's thread. No control logic
// lives here: which control is under the pointer (in the dialog or a page
// inside it) comes from the renderer's layout, what a control or a key does
// from the model.
#pragma once

#include "platform/desktop/input_workers.h"
#include "platform/desktop/mirror_window.h"

#include <SDL.h>

namespace zk::desktop {

// Finds what the input is aimed at now, and hands the action to `workers`:
// the host's thread never waits for a dialog.
void ForwardInput(MirrorWindow& mirror, const SDL_Event& event, InputWorkers& workers);

}  // namespace zk::desktop
