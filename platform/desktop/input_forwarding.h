// What the user's input on a mirror window does to the model: the same
// actions as the test driver's (press, type, select, Escape), sent to the
// dialog's own thread. No control logic lives here: which control is under
// the pointer comes from the renderer's layout, what a control does from
// the model.
#pragma once

#include "platform/desktop/mirror_window.h"

#include <SDL.h>

namespace zk::desktop {

void ForwardInput(MirrorWindow& mirror, const SDL_Event& event);

}  // namespace zk::desktop
