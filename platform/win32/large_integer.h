// The 64-bit integer record of file sizes and offsets.
#pragma once

#include "platform/win32/types.h"

union LARGE_INTEGER {
  struct {
    DWORD LowPart;
    LONG HighPart;
  } u;
  LONGLONG QuadPart;
};
