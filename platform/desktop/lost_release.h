// A release of the left button that the display gave to none of the host's
// windows. SDL lets go of the pointer whenever it hears the pointer enter
// one of its windows or the keyboard move, a button held or not: the grab
// the press gave the pressed window goes too, and the button let go outside
// that window reaches another client. SDL would take the button as held
// ever after (a drag never ends, the next press is dropped as no change),
// and the pointer as still in the window (the next press lands where the
// drag was let go).
#pragma once

#include <SDL.h>

namespace zk::desktop {

// When SDL has the left button held, the display has it up and no event is
// queued that could be its release, queues a release on `window` (one of
// SDL's; nullptr: none) at the pointer, for SDL to take as the display's
// own, and the pointer's leaving the window when it is outside. Returns
// whether it did.
bool ReturnLostRelease(SDL_Window* window);

}  // namespace zk::desktop
