// The system's words for the result codes the suite's tools report to a
// person, as FormatMessage gives them from the system's message table.
#pragma once

#include "platform/win32/types.h"

#include <string_view>

namespace zk::win32 {

// The system's text of the code; empty for a code without one here.
std::u16string_view ErrorText(DWORD code);

}  // namespace zk::win32
