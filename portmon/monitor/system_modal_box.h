// The message box of systems without sessions: shown through the window
// model with no owner, waiting for the user's button.
#pragma once

#include "platform/win32/types.h"

#include <string_view>

namespace zk::portmon {

// The id of the button pressed.
int ShowOwnerlessBox(std::u16string_view text, std::u16string_view title, UINT style);

}  // namespace zk::portmon
