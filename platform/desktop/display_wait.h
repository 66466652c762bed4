// The host's wait for the display. SDL's own wait wakes itself by sending an
// event to one of its windows over a second connection, which the server may
// take after that window was destroyed on the first: a fatal X error. The
// host polls instead, sleeping on the display connection in between.
#pragma once

#include <SDL.h>

namespace zk::desktop {

// The socket of the display connection that `window` lives on; -1 when
// that cannot be told.
int DisplaySocketOf(SDL_Window* window);
// Waits until `socket` (-1: none) has input, or `milliseconds` pass.
void AwaitDisplay(int socket, int milliseconds);

}  // namespace zk::desktop
