// The Win32 time calls, served by the current clock (platform/clock/clock.h).
#pragma once

#include "platform/win32/types.h"

void Sleep(DWORD milliseconds);
// Wraps after 49.7 days, as the real one.
DWORD GetTickCount();
ULONGLONG GetTickCount64();
