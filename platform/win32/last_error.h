// The thread's last-error value, shared by every module of the process
// (it lives in the platform library, as the real one lives in the kernel).
#pragma once

#include "platform/win32/types.h"

DWORD GetLastError();
void SetLastError(DWORD error);

// How a call that fails with `error` ends: the error set, FALSE returned.
inline BOOL FailWith(DWORD error) {
  SetLastError(error);
  return FALSE;
}
