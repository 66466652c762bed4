// The installer's shortcuts: the Start-menu folders the shortcut page
// offers, the [Group] target syntax, and making or removing the shortcuts
// of one kind.
#pragma once

#include "setup/installer/installer_session.h"

#include <string>
#include <vector>

namespace zk::installer {

enum class ShortcutKind { kStartMenu = 0, kDesktop = 1, kStartup = 2 };

// A [Group] shortcut split up: "target?icon?folder,arguments", the
// target and icon files relative to the install folder.
struct ShortcutParts {
  std::string target;  // trimmed, joined to the install folder; empty when too long
  std::string arguments;  // trimmed
  std::optional<int> iconIndex;  // the last icon part's number
  std::string iconFile;          // that part's file, or the target
  std::optional<std::string> workingPart;  // the last working-folder part
};
ShortcutParts SplitShortcut(const InstallPlan& plan, std::string_view shortcut);

// The shortcut's working folder by the rules of its part: the install
// folder without one or when the folder named does not exist.
std::string WorkingFolder(const Session& session, const std::optional<std::string>& part);

// The folders directly in the Start Menu folder and one level below
// (the Startup folder left out), then the current menu folder below the
// Start Menu folder when the list lacks it; `selected` is that one. Empty
// when the Start Menu or Startup folder is unknown.
struct MenuChoices {
  std::vector<std::string> folders;
  std::string selected;
};
MenuChoices MenuFolderChoices(const Session& session);

// Fills the shortcut page's combo box with MenuFolderChoices.
void FillMenuCombo(Session& session, HWND combo);

// Creates (remove false) or removes the shortcuts of one kind. No message,
// no result: a shortcut that cannot be made or removed is left out. With
// the plan's record, a shortcut of the user's at a name is kept as a
// replaced file is (put back by the uninstall), and the uninstall removes
// only the shortcuts and menu folders the record says the install made.
void MakeShortcuts(Session& session, ShortcutKind kind, bool remove);

// The paths of every shortcut the plan makes, of all kinds.
std::vector<std::string> ShortcutPaths(InstallPlan& plan);

}  // namespace zk::installer
