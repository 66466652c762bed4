// The uninstall run: the [Reg] trees, the installed files from the last
// entry down, the install folder, the uninstall entry and the shortcuts;
// and the program's own copy deleted at the next restart.
#pragma once

#include "platform/registry/registry.h"
#include "setup/installer/installer_session.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zk::installer {

class PackagePaths;

// What the uninstall decides from the plan's record before it acts: the
// destinations it deletes by name, the folders it removes once empty
// (deepest first) and the paths kept bytes go back to. Without a record,
// every deletable destination and no folder or kept file. Only paths the
// package names (PackagePaths), whatever the record says.
struct UninstallDecisions {
  std::vector<std::string> files;
  std::vector<std::string> folders;
  std::vector<std::string> putBack;
};
UninstallDecisions DecideUninstall(InstallPlan& plan, const PackagePaths& package);

// Removes everything the install made (with the plan's record, nothing
// that was there before it); true when nothing was left.
bool UninstallAll(Session& session);

// A missing file counts as deleted; a failure shows text 24.
bool DeleteOneFile(Session& session, std::string_view path);

// Deletes the folder and what it holds, asking (text 25) for files that are
// no ".gid" file unless RemoveNone keeps them or CopyAll deletes them
// unasked. With the plan's record, a folder that was there before the
// install keeps what the install did not write, and stays. Refuses drive
// roots, the Windows, system and Program Files folders and the shell
// folders (nothing deleted). True when all that was to go is gone.
bool DeleteFolderTree(Session& session, std::string_view folder);

// Deletes the trees of the plan's [Reg] entries in turn, but those its
// record says were there before the install; `abnormal` runs for each
// entry of another root or of a whole branch (text 27), which is skipped.
void DeleteRegTrees(const InstallPlan& plan, const std::function<void()>& abnormal);

// Deletes a registry key and all its subkeys; no messages.
void DeleteKeyTree(HKEY root, std::string_view keyPath, unsigned codePage);

// Has the file deleted at the next restart; when the system will not take
// the request, through wininit.ini's [rename] section (no line twice).
void DeleteOnReboot(Session& session, std::string_view path);

}  // namespace zk::installer
