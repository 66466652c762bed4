// Folders the uninstall never deletes, whatever the information file or
// the registry say: drive roots, the Windows, system and Program Files
// folders and the shell's folders.
#pragma once

#include <string_view>

namespace zk::installer {

bool IsProtectedFolder(std::string_view folder, unsigned codePage);

}  // namespace zk::installer
