// What the UI model knows of each window, for the dialog layer, the test
// driver and the renderer. Safe from any thread of the process.
#pragma once

#include "platform/windows/window_types.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zk::windows {

struct WindowInfo {
  HWND handle = nullptr;
  HWND parent = nullptr;  // a child's parent, or a top-level window's owner
  int id = 0;             // a child's control id
  std::u16string className;
  std::u16string text;
  DWORD style = 0;
  DWORD threadId = 0;
  bool focused = false;  // has the keyboard focus of its thread
};

std::optional<WindowInfo> Describe(HWND window);
// Whether the window's caption has a close box: its style gives it a
// system menu (WS_SYSMENU).
bool HasCloseBox(HWND window);
// Waits until the thread of `window` has run every message posted to it and
// waits for more (or has ended), for at most `realLimit` (a bound for a
// broken test, not a delay); whether it did. At once for the calling
// thread's own window, or for a window that is gone already; also once a
// modal dialog's loop has ended and the dialog is gone while its thread runs
// no other modal loop (the thread may go on without pumping again).
bool AwaitIdle(HWND window, std::chrono::milliseconds realLimit = std::chrono::seconds(20));
// A modal loop: runs the calling thread's messages until `done` says so or
// `window` is gone. A WM_QUIT ends it and is posted again for the loop
// outside.
void RunModalLoop(HWND window, const std::function<bool()>& done);
// Whether `window` belongs to the calling thread.
bool OwnedByCallingThread(HWND window);
// Every window of the process, oldest first.
std::vector<HWND> AllWindows();
// The child windows (WS_CHILD) of `parent`, oldest first.
std::vector<HWND> ChildrenOf(HWND parent);
// Children and owned windows of `window`.
std::vector<HWND> DependentsOf(HWND window);

}  // namespace zk::windows
