// Messages sent to all top-level windows. Each one is recorded in the
// sysroot, where tests and other processes read it back; the windows of the
// model (platform/windows/messages.h) live in one process each and do not
// receive them.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/windows/messages.h"
#include "platform/windows/window_types.h"

namespace zk::windows {

// SendMessageTimeoutW to HWND_BROADCAST (platform/windows/messages.h): records
// the message and returns TRUE with *result 0 (no window answered). For
// WM_DEVMODECHANGE and WM_SETTINGCHANGE lParam is the address of a
// NUL-terminated text (or 0), recorded as text.
LRESULT RecordBroadcast(UINT message, WPARAM wParam, LPARAM lParam, UINT flags, UINT timeoutMs, DWORD_PTR* result);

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
