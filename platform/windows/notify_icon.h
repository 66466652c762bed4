// Notification-area icons of the UI model: each belongs to a window, which
// gets the icon's callback message (wParam the icon's id, lParam the mouse
// message) when the user acts on the icon.
#pragma once

#include "platform/windows/messages.h"

#include <string>
#include <vector>

inline constexpr DWORD NIM_ADD = 0;
inline constexpr DWORD NIM_MODIFY = 1;
inline constexpr DWORD NIM_DELETE = 2;
inline constexpr UINT NIF_MESSAGE = 0x1;
inline constexpr UINT NIF_ICON = 0x2;
inline constexpr UINT NIF_TIP = 0x4;

struct NOTIFYICONDATAW {
  DWORD cbSize;
  HWND hWnd;
  UINT uID;
  UINT uFlags;
  UINT uCallbackMessage;
  void* hIcon;
  WCHAR szTip[128];
};

// NIM_ADD fails for an icon (window, id) there already or a window that is
// none; NIM_MODIFY and NIM_DELETE for an icon that is not there.
BOOL Shell_NotifyIconW(DWORD message, NOTIFYICONDATAW* data);

namespace zk::windows {

struct NotifyIconView {
  HWND window = nullptr;
  UINT id = 0;
  UINT callbackMessage = 0;  // 0: the window is not told
  std::u16string tip;
};

// The icons of the process, oldest first; a window's icons go with it.
std::vector<NotifyIconView> NotifyIcons();

}  // namespace zk::windows

namespace zk::windows::driver {

// The user acts on an icon with the mouse (WM_LBUTTONDBLCLK, say): the
// icon's callback message is posted to its window. False for no such icon.
bool ClickIcon(HWND window, UINT id, UINT mouseMessage);

}  // namespace zk::windows::driver
