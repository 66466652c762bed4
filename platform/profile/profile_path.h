// Where on the host the file a profile call names lives. Resolving a
// Windows path looks at every folder on the way, so a name read again is
// remembered with the host file it gave.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace zk::profile {

// A name without a folder names a file of the Windows folder; empty when the
// name is no path of the sysroot.
std::optional<std::filesystem::path> ProfileHostPath(std::u16string_view name);

// The host file `name` gave last time in this sysroot, if any. Only for
// finding an unchanged cached file: a file that changed must be looked up by
// ProfileHostPath again.
std::optional<std::filesystem::path> RememberedHostPath(std::u16string_view name);
void RememberHostPath(std::u16string_view name, const std::filesystem::path& host);
void ForgetHostPaths();

}  // namespace zk::profile
