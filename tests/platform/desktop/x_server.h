// An X server of the test's own (Xvfb, on a display number it finds free
// itself, so tests run side by side), and what a test does through it as a
// user would: find a window by its title, move the pointer, click and type
// (xdotool), and take the window's pixels as the display shows them.
#pragma once

#include "platform/windows/render/dialog_render.h"
#include "tests/support/child_process.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zk::test {

// How long a test waits for what the display shows before it fails.
inline constexpr std::chrono::seconds kDisplayWait{20};

// A program found on PATH; nullopt when it is not installed.
std::optional<std::filesystem::path> FindProgram(std::string_view name);

// Whether `done` holds within kDisplayWait, asking it again every few
// milliseconds.
bool Await(const std::function<bool()>& done);

using XWindow = unsigned long;

class XServer {
 public:
  // nullptr, with what went wrong in `problem`, when Xvfb cannot start.
  // Its keys never repeat: a key pressed is typed once, however late the
  // release comes. The server, and the programs started through Launch, end with the
  // thread that started them, and so with the test process, though that
  // aborts (ChildOptions::endsWithTest).
  static std::unique_ptr<XServer> Start(std::string& problem);
  ~XServer();
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  // ":N", for DISPLAY.
  const std::string& Name() const { return name_; }
  // Starts `program` with DISPLAY set to this server; false when it cannot
  // start. It ends with the server.
  bool Launch(const std::filesystem::path& program, const std::vector<std::string>& arguments);
  // Runs xdotool; its output, nullopt when it fails.
  std::optional<std::string> XdoTool(const std::vector<std::string>& arguments) const;
  // The shown window titled exactly `title`, once there is one (within
  // kDisplayWait).
  std::optional<XWindow> FindWindow(const std::string& title) const;
  // Whether a window titled exactly `title` is shown now. Windows that come
  // and go meanwhile do not stop the search (xdotool's ends on such a one
  // as though nothing were shown).
  bool Shown(const std::string& title) const;
  // Left click at (x, y) of the window; `count` 2 for a double click. Waits
  // (within kDisplayWait) until the window shows at that point: a window
  // the program has just closed may still cover it on the display.
  bool Click(XWindow window, int x, int y, int count = 1) const;
  // The window's pixels as the display shows them.
  std::optional<windows::RenderedWindow> Screenshot(XWindow window) const;
  // The window's parent; nullopt while that is the root (no tray host took it).
  std::optional<XWindow> ParentOf(XWindow window) const;
  // The window that has the keyboard; nullopt for none (or the one under
  // the pointer).
  std::optional<XWindow> KeyboardWindow() const;
  // Gives the keyboard to `window` (nullopt: to none), as a window manager
  // would.
  bool SetKeyboardWindow(std::optional<XWindow> window) const;
  // Whether a client holds the pointer: a grab of its own, or the one a
  // button held on one of its windows gives it.
  bool PointerGrabbed() const;
  // Marks the display as run by a window manager, as one announces itself,
  // that hands no window the keyboard: a program's windows must take it
  // themselves. Call it before the program opens the display.
  bool PretendWindowManager() const;

 private:
  XServer(ChildProcess server, std::string name) : server_(std::move(server)), name_(std::move(name)) {}

  std::vector<ChildProcess> launched_;
  ChildProcess server_;
  std::string name_;
};

}  // namespace zk::test
