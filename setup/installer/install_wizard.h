// The installer's windows: the three-page install wizard (destination,
// shortcuts, copying) and the uninstall window.
#pragma once

#include "setup/installer/installer_session.h"

namespace zk::installer {

// The least free space, in megabytes, that installs without asking.
inline constexpr std::uint32_t kEnoughFreeMegabytes = 100;
// The delay before the copy sequence and the uninstall start, so that the
// window shows first.
inline constexpr UINT kStartDelayMs = 300;

INT_PTR DestinationPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR ShortcutPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CopyPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR UninstallDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Runs the wizard modally; plan.completed tells how it ended.
void RunInstallWizard(Session& session);

// Shows the uninstall window modally; it removes everything on its first
// timer tick.
void RunUninstallDialog(Session& session);

}  // namespace zk::installer
