#include "platform/desktop/lost_release.h"

// Xlib last: its macros would reach the headers above.
#include <SDL_syswm.h>

namespace zk::desktop {

bool ReturnLostRelease(SDL_Window* window) {
  if (window == nullptr || (SDL_GetMouseState(nullptr, nullptr) & SDL_BUTTON_LMASK) == 0) return false;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  Display* display = info.info.x11.display;
  const Window on = info.info.x11.window;
  Window root = 0, child = 0;
  int rootX = 0, rootY = 0, x = 0, y = 0;
  unsigned int buttons = 0;
  if (XQueryPointer(display, on, &root, &child, &rootX, &rootY, &x, &y, &buttons) == False) return false;
  // The reply follows every event the display sent before it: a release
  // delivered to the host is queued by now.
  if ((buttons & Button1Mask) != 0 || XEventsQueued(display, QueuedAlready) != 0) return false;
  // Each goes in at the front, so SDL hears the release first, then the
  // pointer's leaving: the display told that while SDL held the pointer,
  // which SDL takes for no leaving.
  int width = 0, height = 0;
  SDL_GetWindowSize(window, &width, &height);
  if (x < 0 || y < 0 || x >= width || y >= height) {
    XEvent leave{};
    leave.xcrossing.type = LeaveNotify;
    leave.xcrossing.display = display;
    leave.xcrossing.window = on;
    leave.xcrossing.root = root;
    leave.xcrossing.time = CurrentTime;
    leave.xcrossing.x = x;
    leave.xcrossing.y = y;
    leave.xcrossing.x_root = rootX;
    leave.xcrossing.y_root = rootY;
    leave.xcrossing.mode = NotifyNormal;
    leave.xcrossing.detail = NotifyAncestor;
    leave.xcrossing.same_screen = True;
    leave.xcrossing.state = buttons;
    XPutBackEvent(display, &leave);
  }
  XEvent release{};
  release.xbutton.type = ButtonRelease;
  release.xbutton.display = display;
  release.xbutton.window = on;
  release.xbutton.root = root;
  release.xbutton.time = CurrentTime;
  release.xbutton.x = x;
  release.xbutton.y = y;
  release.xbutton.x_root = rootX;
  release.xbutton.y_root = rootY;
  release.xbutton.state = buttons | Button1Mask;
  release.xbutton.button = Button1;
  release.xbutton.same_screen = True;
  XPutBackEvent(display, &release);
  return true;
}

}  // namespace zk::desktop
