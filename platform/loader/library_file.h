// Which host file a library name stands for.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace zk::loader {

// The absolute host path of the library the name stands for (see
// ParseLibraryName), if that file exists. A bare name is looked for in
// zk::sysroot::LibraryDirectory() only; a name with a folder part needs a
// full Windows path, whose folder is mapped by zk::sysroot::HostPath()
// (the system folder being the library folder). The file name is matched
// case-insensitively within that one folder, an exact match first.
std::optional<std::filesystem::path> FindLibraryFile(std::u16string_view name);

}  // namespace zk::loader
