// The machine's folders as the installer names them, in ANSI text without a
// final backslash. Empty when the folder is not known or has no spelling in
// the code page.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zk::installer {

struct InstallPlan;

std::string WindowsFolder(unsigned codePage);
std::string SystemFolder(unsigned codePage);

// "ProgramFilesDir"; without it the Windows folder's drive and
// "\Program Files", or "C:\" when the Windows folder has no drive.
std::string ProgramFilesFolder(unsigned codePage);

// A shell folder from the "Shell Folders" key: of all users (local machine,
// e.g. "Common Programs") or of the current user (e.g. "Programs").
std::string ShellFolder(unsigned codePage, bool allUsers, std::string_view value);

// The shell folder `name` (e.g. "Start Menu") of the users the plan
// installs for: all users' "Common <name>" under CommonMenu, else the
// current user's.
std::string PlanShellFolder(const InstallPlan& plan, std::string_view name);

// Every REG_SZ value of both "Shell Folders" keys: the folders the shell
// owns.
std::vector<std::string> AllShellFolders(unsigned codePage);

// Whether a Windows path of the sysroot names an existing file (not a
// folder), or an existing folder.
bool FileExists(std::string_view path, unsigned codePage);
bool FolderExists(std::string_view path, unsigned codePage);

}  // namespace zk::installer
