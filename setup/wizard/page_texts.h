// Small text helpers of the wizard's pages.
#pragma once

#include "platform/windows/dialogs.h"

#include <string>
#include <string_view>

namespace zk::setup {

// The control's whole text.
std::u16string ItemText(HWND dialog, int id);
// Text without white space at either end (the ideographic space too).
std::u16string_view TrimSpace(std::u16string_view text);
// A list box item's text.
std::u16string ListText(HWND list, int index);

}  // namespace zk::setup
