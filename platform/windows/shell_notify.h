// The shell's side of the UI model: the notification-area icons (added,
// changed and removed by their programs, their mouse events sent to the
// owner's callback message), the "open" verb, and the calls a program makes
// for sound and help, which the model records for tests.
#pragma once

#include "platform/windows/dialogs.h"
#include "platform/windows/images.h"

#include <optional>
#include <string>
#include <vector>

struct NOTIFYICONDATAW {
  DWORD cbSize;
  HWND hWnd;
  UINT uID;
  UINT uFlags;
  UINT uCallbackMessage;
  HICON hIcon;
  WCHAR szTip[128];
};

inline constexpr DWORD NIM_ADD = 0;
inline constexpr DWORD NIM_MODIFY = 1;
inline constexpr DWORD NIM_DELETE = 2;
inline constexpr UINT NIF_MESSAGE = 0x1;
inline constexpr UINT NIF_ICON = 0x2;
inline constexpr UINT NIF_TIP = 0x4;

// Adds, changes or removes the icon of (hWnd, uID); FALSE for an icon that
// exists already (add) or not (modify, delete), or a window that is gone.
// An icon goes with its window.
BOOL Shell_NotifyIconW(DWORD message, const NOTIFYICONDATAW* data);

// Only "open" (or no verb) of a program of the sysroot: started from an
// argument vector, the file and then the parameters as split by the
// command-line rules, never through a shell. Greater than 32 on success;
// SE_ERR_NOASSOC for anything else, SE_ERR_FNF for no such program.
inline constexpr INT_PTR SE_ERR_FNF = 2;
inline constexpr INT_PTR SE_ERR_NOASSOC = 31;
HINSTANCE ShellExecuteW(HWND owner, const WCHAR* verb, const WCHAR* file, const WCHAR* parameters,
                        const WCHAR* directory, int show);

// Sounds and help: recorded.
inline constexpr UINT HELP_CONTEXT = 0x1;
inline constexpr UINT HELP_QUIT = 0x2;
inline constexpr UINT HELP_FINDER = 0xB;
inline constexpr UINT HELP_CONTEXTMENU = 0xA;
inline constexpr UINT HELP_WM_HELP = 0xC;
// What a window gets when the user asks for help on one of its controls.
inline constexpr UINT WM_HELP = 0x0053;
inline constexpr UINT WM_CONTEXTMENU = 0x007B;
struct HELPINFO {
  UINT cbSize;
  int iContextType;
  int iCtrlId;
  void* hItemHandle;
  DWORD_PTR dwContextId;
  POINT MousePos;
};
BOOL MessageBeep(UINT type);
BOOL WinHelpW(HWND owner, const WCHAR* helpFile, UINT command, ULONG_PTR data);

namespace zk::windows {

struct NotifyIconView {
  HWND window = nullptr;
  UINT id = 0;
  UINT callbackMessage = 0;
  HICON icon = nullptr;
  std::u16string tip;
};

// The icons in the notification area, in the order they were added; those of
// windows since destroyed are gone.
std::vector<NotifyIconView> NotifyIcons();

struct HelpCall {
  HWND owner;
  std::u16string file;
  UINT command;
  ULONG_PTR data;
};
// The beeps (their types) and help calls so far, oldest first.
std::vector<UINT> RecordedBeeps();
std::vector<HelpCall> RecordedHelpCalls();

namespace driver {
// The user's mouse on an icon: `event` (WM_LBUTTONDBLCLK, WM_RBUTTONUP...)
// posted to its window as its callback message; false for no such icon.
bool ClickNotifyIcon(HWND window, UINT id, UINT event);
}  // namespace driver

}  // namespace zk::windows
