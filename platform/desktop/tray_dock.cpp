#include "platform/desktop/tray_dock.h"

#include "platform/desktop/mask_shift.h"
#include "platform/text/utf.h"
#include "platform/windows/pointer.h"
#include "platform/windows/render/notify_icon_render.h"
#include "platform/windows/taskbar.h"

// Xlib last: its macros (None, Bool, Status) would reach the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <atomic>
#include <string>

namespace zk::desktop {
namespace {

// The system-tray protocol's dock request, and XEmbed's "mapped" flag.
constexpr long kRequestDock = 0;
constexpr unsigned long kXembedMapped = 1;
// Two presses closer than this on the server's clock are a double click.
constexpr Time kDoubleClickMs = 500;
constexpr int kIconSize = windows::kTrayIconSize;

// The tray host may go at any time, and a request about its window fail:
// errors on the dock's own connection are ignored, not fatal; others go to
// the handler there was.
std::atomic<Display*> dockDisplay{nullptr};
XErrorHandler otherHandler = nullptr;

int OnError(Display* display, XErrorEvent* error) {
  if (display == dockDisplay.load()) return 0;
  return otherHandler != nullptr ? otherHandler(display, error) : 0;
}

}  // namespace

struct TrayDock::Connection {
  Display* display = nullptr;
  Window root = 0;
  Atom trayManager = 0;  // _NET_SYSTEM_TRAY_S<screen>
  Atom opcode = 0;
  Atom manager = 0;
  Atom xembedInfo = 0;
  Atom netName = 0;
  Atom utf8 = 0;
  ~Connection() {
    if (display != nullptr) XCloseDisplay(display);
  }
};

struct TrayDock::Icon {
  windows::NotifyIconView view;
  Window window = 0;
  // The tray host it was handed to: a host asked twice for one icon
  // embeds it twice and loses it with the first embedding.
  Window dockedIn = 0;
  int width = kIconSize, height = kIconSize;
  Time lastPress = 0;
  bool pressedBefore = false;
};

std::unique_ptr<TrayDock> TrayDock::Open(InputWorkers& workers) {
  auto x = std::make_unique<Connection>();
  x->display = XOpenDisplay(nullptr);
  if (x->display == nullptr) return nullptr;
  dockDisplay.store(x->display);
  static const bool handled = [] {
    otherHandler = XSetErrorHandler(&OnError);
    return true;
  }();
  (void)handled;
  const int screen = DefaultScreen(x->display);
  x->root = RootWindow(x->display, screen);
  const std::string selection = "_NET_SYSTEM_TRAY_S" + std::to_string(screen);
  x->trayManager = XInternAtom(x->display, selection.c_str(), False);
  x->opcode = XInternAtom(x->display, "_NET_SYSTEM_TRAY_OPCODE", False);
  x->manager = XInternAtom(x->display, "MANAGER", False);
  x->xembedInfo = XInternAtom(x->display, "_XEMBED_INFO", False);
  x->netName = XInternAtom(x->display, "_NET_WM_NAME", False);
  x->utf8 = XInternAtom(x->display, "UTF8_STRING", False);
  // A tray host that starts announces itself on the root window.
  XSelectInput(x->display, x->root, StructureNotifyMask);
  XFlush(x->display);
  return std::unique_ptr<TrayDock>(new TrayDock(std::move(x), workers));
}

TrayDock::TrayDock(std::unique_ptr<Connection> connection, InputWorkers& workers)
    : x_(std::move(connection)), workers_(workers) {}

void TrayDock::Click(const Icon& icon, UINT event) {
  workers_.Run(icon.view.window, [window = icon.view.window, id = icon.view.id, event] {
    windows::driver::ClickNotifyIcon(window, id, event);
  });
}

TrayDock::~TrayDock() {
  for (auto& [key, icon] : icons_) XDestroyWindow(x_->display, icon->window);
  XFlush(x_->display);
  windows::driver::SetTaskbar(std::nullopt);
}

// Tells the model where the tray that holds the icon lies: the tray host's
// window is the notification area. Nothing while the icon waits undocked.
void TrayDock::Place(const Icon& icon) {
  Window top = icon.window;
  for (;;) {
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(x_->display, top, &root, &parent, &children, &count) == 0) return;
    if (children != nullptr) XFree(children);
    if (parent == x_->root || parent == 0) break;
    top = parent;
  }
  XWindowAttributes tray;
  if (top == icon.window || XGetWindowAttributes(x_->display, top, &tray) == 0) return;
  const int screen = DefaultScreen(x_->display);
  windows::driver::SetTaskbar(windows::TaskbarAround({tray.x, tray.y, tray.x + tray.width, tray.y + tray.height},
                                                     DisplayWidth(x_->display, screen),
                                                     DisplayHeight(x_->display, screen)));
}

void TrayDock::Sync(const std::vector<windows::NotifyIconView>& icons) {
  std::map<std::pair<HWND, UINT>, bool> present;
  for (const auto& view : icons) {
    const auto key = std::pair{view.window, view.id};
    present[key] = true;
    auto& icon = icons_[key];
    if (icon) {
      const bool renamed = icon->view.tip != view.tip;
      // The picture shows the icon, or the tip's first letter without one.
      const bool redrawn = renamed || icon->view.icon != view.icon;
      icon->view = view;
      if (renamed) Name(*icon);
      if (redrawn) Draw(*icon);
      continue;
    }
    icon = std::make_unique<Icon>();
    icon->view = view;
    icon->window = XCreateSimpleWindow(x_->display, x_->root, 0, 0, kIconSize, kIconSize, 0, 0, 0);
    const unsigned long info[2] = {0, kXembedMapped};
    XChangeProperty(x_->display, icon->window, x_->xembedInfo, x_->xembedInfo, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(info), 2);
    // Tray hosts size an icon by its hints.
    XSizeHints hints{};
    hints.flags = PSize | PMinSize | PBaseSize;
    hints.width = hints.min_width = hints.base_width = kIconSize;
    hints.height = hints.min_height = hints.base_height = kIconSize;
    XSetWMNormalHints(x_->display, icon->window, &hints);
    Name(*icon);
    XSelectInput(x_->display, icon->window, ExposureMask | ButtonPressMask | ButtonReleaseMask | StructureNotifyMask);
  }
  for (auto it = icons_.begin(); it != icons_.end();) {
    if (present.count(it->first) != 0) {
      ++it;
      continue;
    }
    XDestroyWindow(x_->display, it->second->window);
    const HWND window = it->first.first;
    it = icons_.erase(it);
    if (std::none_of(icons_.begin(), icons_.end(), [&](const auto& entry) { return entry.first.first == window; })) {
      workers_.Forget(window);
    }
  }
  DockAll();
}

// The tip names the icon's window, so people and tools can tell it.
void TrayDock::Name(Icon& icon) {
  const std::string name = text::Utf16ToUtf8(icon.view.tip).value_or(text::Narrow(icon.view.tip));
  XChangeProperty(x_->display, icon.window, x_->netName, x_->utf8, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(name.data()), static_cast<int>(name.size()));
  XStoreName(x_->display, icon.window, text::Narrow(icon.view.tip).c_str());
}

void TrayDock::DockAll() {
  const Window tray = XGetSelectionOwner(x_->display, x_->trayManager);
  if (tray == 0) {
    XFlush(x_->display);
    return;
  }
  for (auto& [key, icon] : icons_) {
    if (icon->dockedIn == tray) continue;
    XEvent request{};
    request.xclient.type = ClientMessage;
    request.xclient.window = tray;
    request.xclient.message_type = x_->opcode;
    request.xclient.format = 32;
    request.xclient.data.l[0] = CurrentTime;
    request.xclient.data.l[1] = kRequestDock;
    request.xclient.data.l[2] = static_cast<long>(icon->window);
    XSendEvent(x_->display, tray, False, NoEventMask, &request);
    icon->dockedIn = tray;
  }
  XFlush(x_->display);
}

void TrayDock::Draw(Icon& icon) {
  const auto picture = windows::RenderNotifyIcon(icon.view, icon.width, icon.height);
  if (!picture) return;
  const auto& rgb = picture->rgb;
  const int screen = DefaultScreen(x_->display);
  Visual* visual = DefaultVisual(x_->display, screen);
  XImage* image = XCreateImage(x_->display, visual, static_cast<unsigned>(DefaultDepth(x_->display, screen)), ZPixmap,
                               0, nullptr, static_cast<unsigned>(icon.width), static_cast<unsigned>(icon.height), 32, 0);
  if (image == nullptr) return;
  image->data = static_cast<char*>(calloc(static_cast<std::size_t>(image->bytes_per_line) * icon.height, 1));
  const unsigned r = MaskShift(visual->red_mask), g = MaskShift(visual->green_mask), b = MaskShift(visual->blue_mask);
  for (int y = 0; y < icon.height; ++y) {
    for (int x = 0; x < icon.width; ++x) {
      const auto* p = &rgb[(static_cast<std::size_t>(y) * icon.width + x) * 3];
      XPutPixel(image, x, y,
                (static_cast<unsigned long>(p[0]) << r) | (static_cast<unsigned long>(p[1]) << g) |
                    (static_cast<unsigned long>(p[2]) << b));
    }
  }
  GC gc = XCreateGC(x_->display, icon.window, 0, nullptr);
  XPutImage(x_->display, icon.window, gc, image, 0, 0, 0, 0, static_cast<unsigned>(icon.width),
            static_cast<unsigned>(icon.height));
  XFreeGC(x_->display, gc);
  XDestroyImage(image);  // frees the pixels too
  XFlush(x_->display);
}

void TrayDock::Pump() {
  while (XPending(x_->display) > 0) {
    XEvent event;
    XNextEvent(x_->display, &event);
    if (event.type == ClientMessage && event.xclient.window == x_->root &&
        event.xclient.message_type == x_->manager &&
        static_cast<Atom>(event.xclient.data.l[1]) == x_->trayManager) {
      // A new tray host: every icon not yet in it asks it. The announcement
      // may also come from the host the icons have just docked in, when it
      // started while they did.
      DockAll();
      continue;
    }
    Icon* icon = nullptr;
    for (auto& [key, candidate] : icons_) {
      if (candidate->window == event.xany.window) icon = candidate.get();
    }
    if (icon == nullptr) continue;
    switch (event.type) {
      case ConfigureNotify:
        icon->width = event.xconfigure.width;
        icon->height = event.xconfigure.height;
        Place(*icon);
        break;
      case ReparentNotify:
        // Back on the root: its tray host went (the display hands an
        // embedded window back so). It waits unseen for the next one,
        // which may well have the same window as the last.
        if (event.xreparent.parent == x_->root) {
          icon->dockedIn = 0;
          XUnmapWindow(x_->display, icon->window);
          XFlush(x_->display);
        }
        Place(*icon);
        break;
      case MapNotify:
        Place(*icon);
        break;
      case Expose:
        if (event.xexpose.count == 0) Draw(*icon);
        break;
      case ButtonPress: {
        // Where the program may put its menu: at the pointer, or beside
        // the tray, which may have moved since the icon docked.
        windows::driver::MovePointer(event.xbutton.x_root, event.xbutton.y_root);
        Place(*icon);
        if (event.xbutton.button == Button3) {
          Click(*icon, WM_RBUTTONDOWN);
          break;
        }
        if (event.xbutton.button != Button1) break;
        const bool twice = icon->pressedBefore && event.xbutton.time - icon->lastPress <= kDoubleClickMs;
        // A third press starts a new pair.
        icon->pressedBefore = !twice;
        icon->lastPress = event.xbutton.time;
        Click(*icon, twice ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN);
        break;
      }
      case ButtonRelease:
        windows::driver::MovePointer(event.xbutton.x_root, event.xbutton.y_root);
        if (event.xbutton.button == Button1 || event.xbutton.button == Button3) {
          Click(*icon, event.xbutton.button == Button1 ? WM_LBUTTONUP : WM_RBUTTONUP);
        }
        break;
      default:
        break;
    }
  }
}

}  // namespace zk::desktop
