// The check that a window shows every text whole, as its picture draws it:
// no text cut at its control's box (at the bottom or the right), no two
// visible controls over each other, nothing outside its window. A group
// box or a tab control frames the controls inside it: they lie inside it or
// beside it, never across its frame, and nothing lies on its caption. A
// text hides only its ink: a picture may stand over its blanks. Each fault
// names the window, the page, the control's id and its text.
#pragma once

#include "platform/windows/messages.h"

#include <string>
#include <string_view>
#include <vector>

namespace zk::test {

// Every fault of top-level window `window` and of the pages shown in it.
std::vector<std::string> LayoutFaults(HWND window);

// A test failure for each fault, the window called `name` in the message.
void ExpectWholeWindow(HWND window, std::string_view name);

}  // namespace zk::test
