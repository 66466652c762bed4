// The window and message-queue core of the headless UI model: windows with a
// procedure, owned by the thread that created them; each thread has one
// queue of posted messages and of messages sent from other threads. A
// message sent from another thread runs on the window's thread, when that
// thread takes its messages (GetMessageW, PeekMessageW) or waits in a send
// of its own, while the sender waits. Windows live in one process.
#pragma once

#include "platform/win32/geometry.h"
#include "platform/windows/window_types.h"

struct HINSTANCE__;
using HINSTANCE = HINSTANCE__*;
struct HMENU__;
using HMENU = HMENU__*;
using ATOM = WORD;
using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);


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
inline constexpr UINT WM_ENDSESSION = 0x0016;
inline constexpr UINT WM_SETFOCUS = 0x0007;
inline constexpr UINT WM_KILLFOCUS = 0x0008;
inline constexpr UINT WM_SETTEXT = 0x000C;
inline constexpr UINT WM_SETFONT = 0x0030;
inline constexpr UINT WM_NOTIFY = 0x004E;
inline constexpr UINT WM_KEYDOWN = 0x0100;
inline constexpr UINT WM_CHAR = 0x0102;
inline constexpr UINT WM_TIMER = 0x0113;
inline constexpr UINT WM_HSCROLL = 0x0114;
inline constexpr UINT WM_VSCROLL = 0x0115;
inline constexpr UINT WM_SETICON = 0x0080;
inline constexpr UINT WM_INITDIALOG = 0x0110;
inline constexpr UINT WM_COMMAND = 0x0111;
inline constexpr UINT WM_MOUSEMOVE = 0x0200;
inline constexpr UINT WM_LBUTTONDOWN = 0x0201;
inline constexpr UINT WM_LBUTTONUP = 0x0202;
inline constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
inline constexpr UINT WM_RBUTTONDOWN = 0x0204;
inline constexpr UINT WM_RBUTTONUP = 0x0205;
// The wheel turned over a window: the turn in wParam's high word, a signed
// multiple of WHEEL_DELTA for each notch, positive away from the user.
inline constexpr UINT WM_MOUSEWHEEL = 0x020A;
inline constexpr int WHEEL_DELTA = 120;
inline constexpr UINT WM_USER = 0x0400;
inline constexpr UINT PM_NOREMOVE = 0x0000;
inline constexpr UINT PM_REMOVE = 0x0001;
inline constexpr int GWLP_USERDATA = -21;
inline constexpr int GWL_EXSTYLE = -20;
inline constexpr int GWL_STYLE = -16;
inline constexpr int GWLP_ID = -12;
// The window's procedure: replacing it subclasses the window, and the new
// procedure passes what it leaves on through CallWindowProcW.
inline constexpr int GWLP_WNDPROC = -4;
// A dialog's slots: the procedure's result for messages that return one,
// and one for the dialog's owner to use.
inline constexpr int DWLP_MSGRESULT = 0;
inline constexpr int DWLP_USER = 16;
// The header of every WM_NOTIFY.
struct NMHDR {
  HWND hwndFrom;
  UINT_PTR idFrom;
  UINT code;
};

using TIMERPROC = void (*)(HWND, UINT, UINT_PTR, DWORD);

// Parent of a message-only window.
inline HWND const HWND_MESSAGE = reinterpret_cast<HWND>(std::intptr_t{-3});

// Window styles.
inline constexpr DWORD WS_POPUP = 0x80000000;
inline constexpr DWORD WS_CHILD = 0x40000000;
inline constexpr DWORD WS_VISIBLE = 0x10000000;
inline constexpr DWORD WS_DISABLED = 0x08000000;
inline constexpr DWORD WS_CAPTION = 0x00C00000;
inline constexpr DWORD WS_BORDER = 0x00800000;
inline constexpr DWORD WS_VSCROLL = 0x00200000;  // the window's own scroll bars (scroll_controls.h)
inline constexpr DWORD WS_HSCROLL = 0x00100000;
inline constexpr DWORD WS_SYSMENU = 0x00080000;
inline constexpr DWORD WS_TABSTOP = 0x00010000;
inline constexpr DWORD WS_GROUP = 0x00020000;

// Extended window styles (GWL_EXSTYLE). A control parent's own controls
// stand in its place in its parent dialog's tab order.
inline constexpr DWORD WS_EX_CONTROLPARENT = 0x00010000;

// ShowWindow commands.
inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOW = 5;

// Class names compare ignoring case. 0 with ERROR_CLASS_ALREADY_EXISTS for a
// name registered already, ERROR_INVALID_PARAMETER without a procedure.
ATOM RegisterClassW(const WNDCLASSW* windowClass);
BOOL UnregisterClassW(const WCHAR* className, HINSTANCE instance);
// Runs the procedure with WM_CREATE (lParam null here); -1 from it fails the
// creation. Null with ERROR_CANNOT_FIND_WND_CLASS for an unknown class. A
// WS_CHILD window takes `menu` as its control id; `parent` is a child's
// parent or a top-level window's owner.
HWND CreateWindowExW(DWORD exStyle, const WCHAR* className, const WCHAR* windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance, void* param);
// Only the owner thread destroys (ERROR_ACCESS_DENIED otherwise): its child
// and owned windows first, then WM_DESTROY, then the handle is invalid;
// senders waiting on it get 0.
BOOL DestroyWindow(HWND window);
BOOL IsWindow(HWND window);
LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LONG_PTR GetWindowLongPtrW(HWND window, int index);
LONG_PTR SetWindowLongPtrW(HWND window, int index, LONG_PTR value);
DWORD GetWindowThreadProcessId(HWND window, DWORD* processId);
LRESULT CallWindowProcW(WNDPROC procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam);

BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// WM_TIMER for `window` every `elapseMs` on the current clock, taken from
// the owner thread's queue when nothing else is posted; an existing timer
// of the same id is replaced. With a procedure, DispatchMessageW calls it
// instead of the window's. Returns the id, 0 for no window.
UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapseMs, TIMERPROC procedure);
BOOL KillTimer(HWND window, UINT_PTR id);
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

// Text, state and relations, kept by the model itself. Setting a text sends
// WM_SETTEXT, which DefWindowProcW keeps.
BOOL SetWindowTextW(HWND window, const WCHAR* text);
// Copies at most capacity - 1 units and a terminator; the count copied.
int GetWindowTextW(HWND window, WCHAR* buffer, int capacity);
int GetWindowTextLengthW(HWND window);
// Both return the former state: TRUE when the window was disabled / visible.
BOOL EnableWindow(HWND window, BOOL enable);
BOOL IsWindowEnabled(HWND window);
BOOL ShowWindow(HWND window, int command);
BOOL IsWindowVisible(HWND window);
HWND GetParent(HWND window);
// Null with ERROR_CONTROL_ID_NOT_FOUND.
HWND GetDlgItem(HWND dialog, int id);
int GetDlgCtrlID(HWND control);
// The calling thread's keyboard focus; SetFocus sends WM_KILLFOCUS to the
// window losing it and WM_SETFOCUS to the one taking it, and returns the
// former one. A window of another thread is refused (null).
HWND SetFocus(HWND window);
HWND GetFocus();
