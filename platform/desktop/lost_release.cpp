#include "platform/desktop/lost_release.h"

// Xlib last: its macros would reach the headers above.
#include <SDL_syswm.h>

namespace zk::desktop {

namespace {

// Where the pointer is, on the window and on the screen.
struct PointerAt {
  Display* display;
  Window window, root;
  int x, y, rootX, rootY;
};

// A pointer event of `type` at the pointer, as the display would send it.
template <class PointerEvent>
PointerEvent At(int type, const PointerAt& at, unsigned int state) {
  PointerEvent event{};
  event.type = type;
  event.display = at.display;
  event.window = at.window;
  event.root = at.root;
  event.time = CurrentTime;
  event.x = at.x;
  event.y = at.y;
  event.x_root = at.rootX;
  event.y_root = at.rootY;
  event.same_screen = True;
  event.state = state;
  return event;
}

}  // namespace

bool ReturnLostRelease(SDL_Window* window) {
  if (window == nullptr || (SDL_GetMouseState(nullptr, nullptr) & SDL_BUTTON_LMASK) == 0) return false;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  PointerAt at{info.info.x11.display, info.info.x11.window, 0, 0, 0, 0, 0};
  Window child = 0;
  unsigned int buttons = 0;
  if (XQueryPointer(at.display, at.window, &at.root, &child, &at.rootX, &at.rootY, &at.x, &at.y, &buttons) == False) {
    return false;
  }
  // The reply follows every event the display sent before it: a release
  // delivered to the host is queued by now.
  if ((buttons & Button1Mask) != 0 || XEventsQueued(at.display, QueuedAlready) != 0) return false;
  // Each goes in at the front, so SDL hears the release first, then the
  // pointer's leaving: the display told that while SDL held the pointer,
  // which SDL takes for no leaving.
  int width = 0, height = 0;
  SDL_GetWindowSize(window, &width, &height);
  if (at.x < 0 || at.y < 0 || at.x >= width || at.y >= height) {
    XEvent leave{};
    leave.xcrossing = At<XCrossingEvent>(LeaveNotify, at, buttons);
    leave.xcrossing.mode = NotifyNormal;
    leave.xcrossing.detail = NotifyAncestor;
    XPutBackEvent(at.display, &leave);
  }
  XEvent release{};
  release.xbutton = At<XButtonEvent>(ButtonRelease, at, buttons | Button1Mask);
  release.xbutton.button = Button1;
  XPutBackEvent(at.display, &release);
  return true;
}

}  // namespace zk::desktop
