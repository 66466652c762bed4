// Windows path -> host path against an explicit sysroot folder, so the layout
// of a sysroot can be made before the sysroot is published to other threads.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace zk::sysroot::detail {

std::optional<std::filesystem::path> MapWindowsPath(const std::filesystem::path& root,
                                                    std::u16string_view windowsPath);

}  // namespace zk::sysroot::detail
