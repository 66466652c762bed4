/*
 * Routes the Win32 sleep and tick calls through CurrentClock, so a swapped-in FakeClock governs
 * them.
 */
#include "platform/clock/win32_time.h"

#include "platform/clock/clock.h"

void Sleep(DWORD milliseconds) { zk::CurrentClock().Sleep(milliseconds); }

DWORD GetTickCount() { return static_cast<DWORD>(zk::CurrentClock().TickMs()); }

ULONGLONG GetTickCount64() { return zk::CurrentClock().TickMs(); }
