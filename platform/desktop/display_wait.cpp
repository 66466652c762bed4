/*
 * Finds the socket of a window's X display connection and waits for input on it with poll, or
 * sleeps for the whole time when no socket is known.
 */
#include "platform/desktop/display_wait.h"

#include <poll.h>

// Xlib last: its macros would reach the headers above.
#include <SDL_syswm.h>

namespace zk::desktop {

int DisplaySocketOf(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  // A null window, a failed query or a display that is not X11 all give -1.
  if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return -1;
  return ConnectionNumber(info.info.x11.display);
}

void AwaitDisplay(int socket, int milliseconds) {
  if (socket < 0) {
    SDL_Delay(static_cast<Uint32>(milliseconds));
    return;
  }
  pollfd wanted{socket, POLLIN, 0};
  // The poll result is ignored: input, a timeout or an error all end the wait alike.
  poll(&wanted, 1, milliseconds);
}

}  // namespace zk::desktop
