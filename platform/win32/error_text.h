// The system's words for the Win32 error numbers the suite's programs
// report to a person, as FormatMessage gives them from the system's message
// table.
#pragma once

#include <string>
#include <string_view>

#include "platform/win32/types.h"

namespace zk::win32 {

// The error's words, empty for a number without them.
std::string_view ErrorText(DWORD error);

// "error 1796: The specified port is unknown."; "error N" alone for a
// number without words.
std::string DescribeError(DWORD error);

}  // namespace zk::win32
