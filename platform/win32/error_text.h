// Words for the Win32 error numbers the suite's programs report, as the
// system's message table gives them: what a command-line tool prints beside
// the number.
#pragma once

#include <string>
#include <string_view>

#include "platform/win32/types.h"

namespace zk::win32 {

// The error's words, empty for a number without them.
std::string_view ErrorText(DWORD error);

// "the specified port is unknown (error 1796)"; "error N" alone for a
// number without words.
std::string DescribeError(DWORD error);

}  // namespace zk::win32
