// Win32 length limits shared by every record and buffer that holds such text.
#pragma once

#include "platform/win32/types.h"

#include <cstddef>

// A path's characters, terminator included.
inline constexpr std::size_t kMaxPathChars = 260;
// The same, as Win32 code spells it.
inline constexpr DWORD MAX_PATH = static_cast<DWORD>(kMaxPathChars);
