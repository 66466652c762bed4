#include "tests/platform/desktop/tray_stand_in.h"

// Xlib last: its macros would reach the headers above.
#include <X11/Xlib.h>

namespace zk::test {
namespace {

constexpr long kRequestDock = 0;

}  // namespace

struct TrayStandIn::Connection {
  Display* display = nullptr;
  Window root = 0;
  Window tray = 0;
  Atom selection = 0;
  Atom opcode = 0;
  ~Connection() {
    if (display != nullptr) XCloseDisplay(display);
  }
};

std::unique_ptr<TrayStandIn> TrayStandIn::Take(const std::string& name) {
  auto x = std::make_unique<Connection>();
  x->display = XOpenDisplay(name.c_str());
  if (x->display == nullptr) return nullptr;
  x->root = DefaultRootWindow(x->display);
  x->selection = XInternAtom(x->display, "_NET_SYSTEM_TRAY_S0", False);
  x->opcode = XInternAtom(x->display, "_NET_SYSTEM_TRAY_OPCODE", False);
  // An owner already there is left alone: Take fails rather than displace it.
  if (XGetSelectionOwner(x->display, x->selection) != 0) return nullptr;
  x->tray = XCreateSimpleWindow(x->display, x->root, 0, 0, 1, 1, 0, 0, 0);
  XSetSelectionOwner(x->display, x->selection, x->tray, CurrentTime);
  XSync(x->display, False);
  // The claim can be refused without an error, so ownership is read back after the round trip.
  if (XGetSelectionOwner(x->display, x->selection) != x->tray) return nullptr;
  return std::unique_ptr<TrayStandIn>(new TrayStandIn(std::move(x)));
}

TrayStandIn::TrayStandIn(std::unique_ptr<Connection> connection) : x_(std::move(connection)) {}

TrayStandIn::~TrayStandIn() = default;

void TrayStandIn::Announce() {
  XEvent announcement{};
  announcement.xclient.type = ClientMessage;
  announcement.xclient.window = x_->root;
  announcement.xclient.message_type = XInternAtom(x_->display, "MANAGER", False);
  announcement.xclient.format = 32;
  // Fields in the order clients read them: time, the selection taken, then the window that owns
  // it.
  announcement.xclient.data.l[0] = CurrentTime;
  announcement.xclient.data.l[1] = static_cast<long>(x_->selection);
  announcement.xclient.data.l[2] = static_cast<long>(x_->tray);
  XSendEvent(x_->display, x_->root, False, StructureNotifyMask, &announcement);
  XSync(x_->display, False);
}

std::map<XWindow, int> TrayStandIn::DockRequests() {
  // The round trip puts every event the server has sent so far into the queue, so the XPending
  // loop drains them all.
  XSync(x_->display, False);
  while (XPending(x_->display) > 0) {
    XEvent event;
    XNextEvent(x_->display, &event);
    if (event.type == ClientMessage && event.xclient.window == x_->tray && event.xclient.message_type == x_->opcode &&
        event.xclient.data.l[1] == kRequestDock) {
      // data.l[2] names the icon, and repeated requests for one icon add up rather than collapse.
      ++requests_[static_cast<XWindow>(event.xclient.data.l[2])];
    }
  }
  return requests_;
}

void TrayStandIn::Embed(XWindow icon) {
  XAddToSaveSet(x_->display, icon);
  XReparentWindow(x_->display, icon, x_->tray, 0, 0);
  XSync(x_->display, False);
}

void TrayStandIn::Press(XWindow icon, unsigned button) {
  XEvent press{};
  press.xbutton.type = ButtonPress;
  press.xbutton.window = icon;
  press.xbutton.root = x_->root;
  press.xbutton.button = button;
  press.xbutton.same_screen = True;
  XSendEvent(x_->display, icon, False, ButtonPressMask, &press);
  XSync(x_->display, False);
}

}  // namespace zk::test
