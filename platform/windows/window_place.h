// Where windows lie and how big they are. SetWindowPos (and MoveWindow)
// moves and sizes a window: the window hears WM_WINDOWPOSCHANGING (where it
// may still change the place), then WM_WINDOWPOSCHANGED, from whose default
// handling it hears WM_MOVE and WM_SIZE for what changed. A dialog's
// controls and the dialog itself keep their place in the dialog's layout
// (pixel_layout.h), which the renderer and the desktop host draw; other
// windows keep theirs here. Coordinates are pixels: a child's in its
// parent's client area, a top-level window's on the screen.
#pragma once

#include "platform/windows/messages.h"

inline constexpr UINT WM_MOVE = 0x0003;
inline constexpr UINT WM_SIZE = 0x0005;
inline constexpr UINT WM_WINDOWPOSCHANGING = 0x0046;
inline constexpr UINT WM_WINDOWPOSCHANGED = 0x0047;
// WM_SIZE's wParam for a window neither minimised nor maximised.
inline constexpr WPARAM SIZE_RESTORED = 0;

// SetWindowPos flags.
inline constexpr UINT SWP_NOSIZE = 0x0001;
inline constexpr UINT SWP_NOMOVE = 0x0002;
inline constexpr UINT SWP_NOZORDER = 0x0004;
inline constexpr UINT SWP_NOREDRAW = 0x0008;
inline constexpr UINT SWP_NOACTIVATE = 0x0010;
inline constexpr UINT SWP_FRAMECHANGED = 0x0020;
inline constexpr UINT SWP_SHOWWINDOW = 0x0040;
inline constexpr UINT SWP_HIDEWINDOW = 0x0080;
inline constexpr UINT SWP_NOOWNERZORDER = 0x0200;
// Where SetWindowPos puts a window in the order of its siblings. The model
// draws siblings in the order they were made; an order asked for is taken
// as SWP_NOZORDER.
inline HWND const HWND_TOP = nullptr;
inline HWND const HWND_BOTTOM = reinterpret_cast<HWND>(std::intptr_t{1});
inline HWND const HWND_TOPMOST = reinterpret_cast<HWND>(std::intptr_t{-1});
inline HWND const HWND_NOTOPMOST = reinterpret_cast<HWND>(std::intptr_t{-2});

// WM_WINDOWPOSCHANGING's and WM_WINDOWPOSCHANGED's lParam. x, y, cx, cy are
// the window's frame: a dialog's includes its border and title bar.
struct WINDOWPOS {
  HWND hwnd;
  HWND hwndInsertAfter;
  int x;
  int y;
  int cx;
  int cy;
  UINT flags;
};

// A size below 0 is taken as 0. FALSE with ERROR_INVALID_WINDOW_HANDLE for
// no window.
BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
// SetWindowPos with SWP_NOZORDER | SWP_NOACTIVATE (and SWP_NOREDRAW unless
// `repaint`).
BOOL MoveWindow(HWND window, int x, int y, int cx, int cy, BOOL repaint);
// The window's frame on the screen.
BOOL GetWindowRect(HWND window, RECT* rect);
// The window's client area: 0, 0 and its size.
BOOL GetClientRect(HWND window, RECT* rect);

namespace zk::windows {

// The default procedure's part: WM_MOVE and WM_SIZE for WM_WINDOWPOSCHANGED.
void TellPlaceChanged(HWND window, const WINDOWPOS& place);

}  // namespace zk::windows
