// Messages sent to all top-level windows. There are no windows yet (the
// headless window model comes later), so a broadcast reaches no one; each one
// is recorded in the sysroot instead, where tests and other processes read
// it back.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/windows/window_types.h"

// Only HWND_BROADCAST is served: it records the message and returns TRUE with
// *result 0 (no window answered). Any other window fails with
// ERROR_INVALID_WINDOW_HANDLE. For WM_DEVMODECHANGE and WM_SETTINGCHANGE
// lParam is the address of a NUL-terminated text (or 0), recorded as text.
LRESULT SendMessageTimeoutW(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT flags, UINT timeoutMs,
                            DWORD_PTR* result);

namespace zk::windows {

struct Broadcast {
  UINT message = 0;
  WPARAM wParam = 0;
  std::optional<std::u16string> text;  // lParam's text, for the messages that carry one
  LPARAM lParam = 0;                   // lParam itself for the others
  UINT flags = 0;
  UINT timeoutMs = 0;  // per window
  friend bool operator==(const Broadcast&, const Broadcast&) = default;
};

// Every broadcast of the current sysroot so far, oldest first, from all
// processes.
std::vector<Broadcast> RecordedBroadcasts();

}  // namespace zk::windows
