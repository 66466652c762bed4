#include "tests/platform/desktop/x_server.h"

#include "platform/desktop/mask_shift.h"
#include "platform/posix/unique_fd.h"
#include "tests/support/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <thread>

// Xlib last: its macros would reach the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace zk::test {
namespace {

constexpr auto kPollStep = std::chrono::milliseconds(2);

// Windows come and go while the test looks at them: an error about one
// that went is no failure of the test.
int IgnoreError(Display*, XErrorEvent*) { return 0; }

struct DisplayConnection {
  Display* display;
  explicit DisplayConnection(const std::string& name) : display(XOpenDisplay(name.c_str())) {
    XSetErrorHandler(&IgnoreError);
  }
  ~DisplayConnection() {
    if (display != nullptr) XCloseDisplay(display);
  }
};

}  // namespace

std::optional<std::filesystem::path> FindProgram(std::string_view name) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path == nullptr ? "/usr/bin:/bin" : path);
  for (std::string dir; std::getline(dirs, dir, ':');) {
    const auto candidate = std::filesystem::path(dir) / name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return std::nullopt;
}

bool Await(const std::function<bool()>& done) {
  const auto limit = std::chrono::steady_clock::now() + kDisplayWait;
  while (!done()) {
    if (std::chrono::steady_clock::now() > limit) return false;
    std::this_thread::sleep_for(kPollStep);
  }
  return true;
}

std::unique_ptr<XServer> XServer::Start(std::string& problem) {
  const auto xvfb = FindProgram("Xvfb");
  if (!xvfb) {
    problem = "Xvfb is not installed";
    return nullptr;
  }
  posix::UniqueFd quiet(::open("/dev/null", O_WRONLY | O_CLOEXEC));
  ChildOptions options;
  options.standardError = quiet.Get();
  options.endsWithTest = true;
  // Xvfb takes the first free display number and writes it on its output
  // once it accepts clients. No key repeats (-r): each key xdotool presses
  // is typed once, though under load its release comes after the delay.
  auto server =
      ChildProcess::Start(*xvfb, {"-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp", "-r"}, options);
  const auto number = server ? server->ReadLine(kDisplayWait) : std::nullopt;
  if (!number || number->empty()) {
    problem = "Xvfb gave no display number";
    return nullptr;
  }
  return std::unique_ptr<XServer>(new XServer(std::move(*server), ":" + *number));
}

XServer::~XServer() {
  // Clients first, then the server, each asked to stop and reaped.
  for (auto& child : launched_) {
    child.Signal(SIGTERM);
    child.Wait();
  }
  server_.Signal(SIGTERM);
  server_.Wait();
}

bool XServer::Launch(const std::filesystem::path& program, const std::vector<std::string>& arguments) {
  ChildOptions options;
  options.environment = {"DISPLAY=" + name_};
  options.endsWithTest = true;
  auto child = ChildProcess::Start(program, arguments, options);
  if (!child) return false;
  launched_.push_back(std::move(*child));
  return true;
}

std::optional<std::string> XServer::XdoTool(const std::vector<std::string>& arguments) const {
  const auto xdotool = FindProgram("xdotool");
  if (!xdotool) return std::nullopt;
  ChildOptions options;
  options.environment = {"DISPLAY=" + name_};
  const auto result = RunChild(*xdotool, arguments, options);
  if (!result || result->exitCode != 0) return std::nullopt;
  return result->output;
}

namespace {

std::string TitleOf(Display* display, Window window, Atom netName, Atom utf8) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::string title;
  if (XGetWindowProperty(display, window, netName, 0, 1024, False, utf8, &type, &format, &count, &after, &data) ==
          Success &&
      data != nullptr) {
    title.assign(reinterpret_cast<const char*>(data), count);
    XFree(data);
    return title;
  }
  char* name = nullptr;
  if (XFetchName(display, window, &name) != 0 && name != nullptr) {
    title = name;
    XFree(name);
  }
  return title;
}

// The first viewable window under `from` titled `title`, depth first.
std::optional<XWindow> Search(Display* display, Window from, const std::string& title, Atom netName, Atom utf8) {
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  if (XQueryTree(display, from, &root, &parent, &children, &count) == 0) return std::nullopt;
  std::optional<XWindow> found;
  for (unsigned i = 0; i < count && !found; ++i) {
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, children[i], &attributes) != 0 && attributes.map_state == IsViewable &&
        TitleOf(display, children[i], netName, utf8) == title) {
      found = children[i];
    } else {
      found = Search(display, children[i], title, netName, utf8);
    }
  }
  if (children != nullptr) XFree(children);
  return found;
}

// The first viewable window of the display titled `title`.
std::optional<XWindow> SearchDisplay(Display* display, const std::string& title) {
  const Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
  const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  return Search(display, DefaultRootWindow(display), title, netName, utf8);
}

}  // namespace

std::optional<XWindow> XServer::FindWindow(const std::string& title) const {
  DisplayConnection x(name_);
  if (x.display == nullptr) return std::nullopt;
  std::optional<XWindow> found;
  Await([&] { return (found = SearchDisplay(x.display, title)).has_value(); });
  return found;
}

bool XServer::Shown(const std::string& title) const {
  DisplayConnection x(name_);
  return x.display != nullptr && SearchDisplay(x.display, title).has_value();
}

namespace {

// Whether (x, y) of `window` shows that window: it is viewable and no
// top-level window stacked above its own covers the point. A dialog just
// closed in the program stays on the display until the host takes its
// window away, and a click there would reach it instead.
bool Uncovered(Display* display, Window window, int x, int y) {
  XWindowAttributes attributes;
  if (XGetWindowAttributes(display, window, &attributes) == 0 || attributes.map_state != IsViewable) return false;
  const Window root = DefaultRootWindow(display);
  int rootX = 0, rootY = 0;
  Window child = 0;
  if (XTranslateCoordinates(display, window, root, x, y, &rootX, &rootY, &child) == 0) return false;
  // The window's own top-level one, a child of the root.
  Window top = window;
  for (;;) {
    Window parent = 0, rootOf = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, top, &rootOf, &parent, &children, &count) == 0) return false;
    if (children != nullptr) XFree(children);
    if (parent == root || parent == 0) break;
    top = parent;
  }
  Window rootOf = 0, parent = 0;
  Window* stack = nullptr;
  unsigned count = 0;
  if (XQueryTree(display, root, &rootOf, &parent, &stack, &count) == 0) return false;
  bool above = false, covered = false;
  // Bottom to top.
  for (unsigned i = 0; i < count && !covered; ++i) {
    if (stack[i] == top) {
      above = true;
      continue;
    }
    XWindowAttributes other;
    covered = above && XGetWindowAttributes(display, stack[i], &other) != 0 && other.map_state == IsViewable &&
              rootX >= other.x && rootX < other.x + other.width + 2 * other.border_width && rootY >= other.y &&
              rootY < other.y + other.height + 2 * other.border_width;
  }
  if (stack != nullptr) XFree(stack);
  return above && !covered;
}

}  // namespace

bool XServer::Click(XWindow window, int x, int y, int count) const {
  {
    // What the display shows there first; the click goes as it is after
    // the bound, for the test to see what it does.
    DisplayConnection display(name_);
    if (display.display != nullptr) Await([&] { return Uncovered(display.display, window, x, y); });
  }
  return XdoTool({"mousemove", "--sync", "--window", std::to_string(window), std::to_string(x), std::to_string(y),
                  "click", "--repeat", std::to_string(count), "--delay", "40", "1"})
      .has_value();
}

std::optional<windows::RenderedWindow> XServer::Screenshot(XWindow window) const {
  DisplayConnection x(name_);
  if (x.display == nullptr) return std::nullopt;
  XWindowAttributes attributes;
  if (XGetWindowAttributes(x.display, window, &attributes) == 0) return std::nullopt;
  XImage* image = XGetImage(x.display, window, 0, 0, static_cast<unsigned>(attributes.width),
                            static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
  if (image == nullptr) return std::nullopt;
  windows::RenderedWindow shot{static_cast<std::uint32_t>(attributes.width),
                               static_cast<std::uint32_t>(attributes.height), {}};
  const unsigned r = desktop::MaskShift(image->red_mask), g = desktop::MaskShift(image->green_mask),
                 b = desktop::MaskShift(image->blue_mask);
  for (int y = 0; y < attributes.height; ++y) {
    for (int col = 0; col < attributes.width; ++col) {
      const unsigned long pixel = XGetPixel(image, col, y);
      shot.rgb.push_back(static_cast<std::uint8_t>((pixel & image->red_mask) >> r));
      shot.rgb.push_back(static_cast<std::uint8_t>((pixel & image->green_mask) >> g));
      shot.rgb.push_back(static_cast<std::uint8_t>((pixel & image->blue_mask) >> b));
    }
  }
  XDestroyImage(image);
  return shot;
}

std::optional<XWindow> XServer::ParentOf(XWindow window) const {
  DisplayConnection x(name_);
  if (x.display == nullptr) return std::nullopt;
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  if (XQueryTree(x.display, window, &root, &parent, &children, &count) == 0) return std::nullopt;
  if (children != nullptr) XFree(children);
  return parent == root ? std::nullopt : std::optional<XWindow>(parent);
}

std::optional<XWindow> XServer::KeyboardWindow() const {
  DisplayConnection x(name_);
  if (x.display == nullptr) return std::nullopt;
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(x.display, &focus, &revert);
  if (focus == None || focus == PointerRoot) return std::nullopt;
  return focus;
}

bool XServer::SetKeyboardWindow(std::optional<XWindow> window) const {
  DisplayConnection x(name_);
  if (x.display == nullptr) return false;
  XSetInputFocus(x.display, window ? *window : None, RevertToNone, CurrentTime);
  XSync(x.display, False);
  return true;
}

bool XServer::PointerGrabbed() const {
  DisplayConnection x(name_);
  if (x.display == nullptr) return false;
  // Only a pointer no one holds can be taken; let go at once.
  const int result = XGrabPointer(x.display, DefaultRootWindow(x.display), False, ButtonPressMask, GrabModeAsync,
                                  GrabModeAsync, None, None, CurrentTime);
  if (result == GrabSuccess) XUngrabPointer(x.display, CurrentTime);
  XSync(x.display, False);
  return result == AlreadyGrabbed;
}

bool XServer::PretendWindowManager() const {
  DisplayConnection x(name_);
  if (x.display == nullptr) return false;
  const Window root = DefaultRootWindow(x.display);
  // The manager's check window points at itself, as the root points at it;
  // it outlives this connection.
  const Window check = XCreateSimpleWindow(x.display, root, 0, 0, 1, 1, 0, 0, 0);
  const Atom supporting = XInternAtom(x.display, "_NET_SUPPORTING_WM_CHECK", False);
  for (const Window on : {root, check}) {
    XChangeProperty(x.display, on, supporting, XA_WINDOW, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&check), 1);
  }
  XSetCloseDownMode(x.display, RetainPermanent);
  XSync(x.display, False);
  return true;
}

}  // namespace zk::test
