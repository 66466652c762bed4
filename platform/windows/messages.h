// The window and message-queue core of the headless UI model: windows with a
// procedure, owned by the thread that created them; each thread has one
// queue of posted messages and of messages sent from other threads. A
// message sent from another thread runs on the window's thread, when that
// thread takes its messages (GetMessageW, PeekMessageW) or waits in a send
// of its own, while the sender waits. Windows live in one process.
#pragma once

#include "platform/windows/window_types.h"

struct HINSTANCE__;
using HINSTANCE = HINSTANCE__*;
struct HMENU__;
using HMENU = HMENU__*;
using ATOM = WORD;
using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);

struct POINT {
  LONG x;
  LONG y;
};

struct MSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
};

struct WNDCLASSW {
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  void* hIcon;
  void* hCursor;
  void* hbrBackground;
  const WCHAR* lpszMenuName;
  const WCHAR* lpszClassName;
};

inline constexpr UINT WM_NULL = 0x0000;
inline constexpr UINT WM_CREATE = 0x0001;
inline constexpr UINT WM_DESTROY = 0x0002;
inline constexpr UINT WM_CLOSE = 0x0010;
inline constexpr UINT WM_QUIT = 0x0012;
inline constexpr UINT WM_USER = 0x0400;
inline constexpr UINT PM_NOREMOVE = 0x0000;
inline constexpr UINT PM_REMOVE = 0x0001;
inline constexpr int GWLP_USERDATA = -21;
// Parent of a message-only window.
inline HWND const HWND_MESSAGE = reinterpret_cast<HWND>(std::intptr_t{-3});

// Class names compare ignoring case. 0 with ERROR_CLASS_ALREADY_EXISTS for a
// name registered already, ERROR_INVALID_PARAMETER without a procedure.
ATOM RegisterClassW(const WNDCLASSW* windowClass);
BOOL UnregisterClassW(const WCHAR* className, HINSTANCE instance);
// Runs the procedure with WM_CREATE (lParam null here); -1 from it fails the
// creation. Null with ERROR_CANNOT_FIND_WND_CLASS for an unknown class.
HWND CreateWindowExW(DWORD exStyle, const WCHAR* className, const WCHAR* windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance, void* param);
// Only the owner thread destroys (ERROR_ACCESS_DENIED otherwise): WM_DESTROY,
// then the handle is invalid; senders waiting on it get 0.
BOOL DestroyWindow(HWND window);
BOOL IsWindow(HWND window);
LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LONG_PTR GetWindowLongPtrW(HWND window, int index);
LONG_PTR SetWindowLongPtrW(HWND window, int index, LONG_PTR value);
DWORD GetWindowThreadProcessId(HWND window, DWORD* processId);

BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);
// Same thread: calls the procedure. Another thread: waits without limit.
LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Another thread: waits at most timeoutMs on the current clock (0 with
// ERROR_TIMEOUT then); SMTO_NOTIMEOUTIFNOTHUNG waits without limit while the
// window's thread lives. HWND_BROADCAST is recorded (platform/windows/broadcast.h).
LRESULT SendMessageTimeoutW(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT flags, UINT timeoutMs,
                            DWORD_PTR* result);
// Runs messages sent from other threads first, then returns a posted one;
// FALSE for WM_QUIT. Filters: window null for all; the range is not served
// (0, 0 only).
BOOL GetMessageW(MSG* message, HWND window, UINT filterMin, UINT filterMax);
BOOL PeekMessageW(MSG* message, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags);
BOOL TranslateMessage(const MSG* message);
LRESULT DispatchMessageW(const MSG* message);
