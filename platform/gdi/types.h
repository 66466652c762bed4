// Scalar, geometry and handle types of the driver interface.
// Handles are opaque tokens: the engine hands them out and looks them up;
// nobody dereferences them.
#pragma once

#include "platform/win32/geometry.h"
#include "platform/win32/large_integer.h"
#include "platform/win32/types.h"

using FLONG = ULONG;
using PVOID = void*;
using LPWSTR = WCHAR*;
using PWSTR = WCHAR*;
using FLOATL = float;
using FIX = LONG;  // 28.4 fixed point
using HGLYPH = ULONG;
using ROP4 = ULONG;
using MIX = ULONG;
using COLOR16 = USHORT;

inline constexpr LONG kFixShift = 4;
inline constexpr FIX kFixOne = 1 << kFixShift;
constexpr FIX LongToFix(LONG v) { return static_cast<FIX>(v * kFixOne); }


struct SIZEL {
  LONG cx;
  LONG cy;
};
using SIZE = SIZEL;

struct POINTFIX {
  FIX x;
  FIX y;
};

struct RECTFX {
  FIX xLeft;
  FIX yTop;
  FIX xRight;
  FIX yBottom;
};

struct POINTQF {
  LARGE_INTEGER x;
  LARGE_INTEGER y;
};

// Handles.
struct HSURF__;
struct HBITMAP__;
struct HDEV__;
struct HPALETTE__;
struct DHPDEV__;
struct DHSURF__;
using HSURF = HSURF__*;
using HBITMAP = HBITMAP__*;
using HDEV = HDEV__*;
using HPALETTE = HPALETTE__*;
using DHPDEV = DHPDEV__*;
using DHSURF = DHSURF__*;

// A driver function as the function table stores it; callers cast it back
// to the function's real type.
using PFN = LONG_PTR (*)();
