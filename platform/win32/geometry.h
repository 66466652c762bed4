// Points and rectangles, one layout for the window model and for GDI: a
// window's rectangle is drawn into with the same RECT a device context takes.
#pragma once

#include "platform/win32/types.h"

struct POINTL {
  LONG x;
  LONG y;
};

struct RECTL {
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
};

using POINT = POINTL;
using RECT = RECTL;
