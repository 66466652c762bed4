// Win32 length limits shared by every record and buffer that holds such text.
#pragma once

#include <cstddef>

// A path's characters, terminator included.
inline constexpr std::size_t kMaxPathChars = 260;
