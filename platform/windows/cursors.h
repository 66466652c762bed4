// The pointer's shape in the UI model: the system's standard cursors, one
// of which the pointer shows at a time over every window of the process. A
// program sets it (an hourglass while its window thread is held by a long
// transfer) and the desktop host shows it on the display.
#pragma once

#include "platform/windows/images.h"

struct HCURSOR__;
using HCURSOR = HCURSOR__*;

// The system's cursors, for LoadCursorW(nullptr, ...).
inline const WCHAR* const IDC_ARROW = MAKEINTRESOURCEW(32512);
inline const WCHAR* const IDC_IBEAM = MAKEINTRESOURCEW(32513);
inline const WCHAR* const IDC_WAIT = MAKEINTRESOURCEW(32514);
inline const WCHAR* const IDC_CROSS = MAKEINTRESOURCEW(32515);
inline const WCHAR* const IDC_UPARROW = MAKEINTRESOURCEW(32516);
inline const WCHAR* const IDC_SIZENWSE = MAKEINTRESOURCEW(32642);
inline const WCHAR* const IDC_SIZENESW = MAKEINTRESOURCEW(32643);
inline const WCHAR* const IDC_SIZEWE = MAKEINTRESOURCEW(32644);
inline const WCHAR* const IDC_SIZENS = MAKEINTRESOURCEW(32645);
inline const WCHAR* const IDC_SIZEALL = MAKEINTRESOURCEW(32646);
inline const WCHAR* const IDC_NO = MAKEINTRESOURCEW(32648);
inline const WCHAR* const IDC_HAND = MAKEINTRESOURCEW(32649);
inline const WCHAR* const IDC_APPSTARTING = MAKEINTRESOURCEW(32650);

// One of the system's cursors (a null instance); the handle is shared and
// never destroyed. Programs keep no cursors of their own: null with
// ERROR_RESOURCE_NAME_NOT_FOUND for any other name or instance.
HCURSOR LoadCursorW(HINSTANCE instance, const WCHAR* name);
// The pointer's shape from now on; null hides the pointer. Returns the
// former cursor. A handle LoadCursorW did not give changes nothing: null
// with ERROR_INVALID_CURSOR_HANDLE.
HCURSOR SetCursor(HCURSOR cursor);
// The cursor the pointer shows; the arrow until a program sets another.
HCURSOR GetCursor();

namespace zk::windows {

enum class PointerShape {
  kHidden,
  kArrow,
  kIBeam,
  kWait,
  kCross,
  kUpArrow,
  kSizeNwse,
  kSizeNesw,
  kSizeWe,
  kSizeNs,
  kSizeAll,
  kNo,
  kHand,
  kAppStarting,
};

// The shape the pointer shows now.
PointerShape CurrentPointerShape();

}  // namespace zk::windows
