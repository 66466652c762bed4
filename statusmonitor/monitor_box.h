// The program's message boxes: every one carries the program's caption.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/windows/dialogs.h"

namespace zk::statmon {

int MonitorBox(HWND owner, std::u16string_view text, UINT flags);

// A failed printer operation: its own text, a carriage return, "詳細：" and
// the result code's message, with the exclamation icon.
void FailureBox(HWND owner, std::u16string_view text, std::int32_t code, std::int32_t netError);

}  // namespace zk::statmon
