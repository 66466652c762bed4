// The status monitor's message boxes: every one carries the program's title.
#pragma once

#include <string>
#include <string_view>

#include "platform/windows/dialogs.h"

namespace zk::statmon {

// The title of the main window and of every message box.
std::u16string MessageTitle();

// A message box over `owner` with the program's title; the button pressed.
int ShowMessage(HWND owner, std::u16string_view text, UINT type);

}  // namespace zk::statmon
