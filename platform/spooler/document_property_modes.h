// The mode flags of DocumentProperties, which the driver's settings core
// also takes for its own settings calls.
#pragma once

#include "platform/win32/types.h"

inline constexpr DWORD DM_UPDATE = 0x1;       // also DM_OUT_DEFAULT
inline constexpr DWORD DM_COPY = 0x2;         // also DM_OUT_BUFFER
inline constexpr DWORD DM_PROMPT = 0x4;       // also DM_IN_PROMPT
inline constexpr DWORD DM_MODIFY = 0x8;       // also DM_IN_BUFFER
inline constexpr DWORD DM_ADVANCED = 0x10;
inline constexpr DWORD DM_NOPERMISSION = 0x20;
inline constexpr DWORD DM_USER_DEFAULT = 0x40;
