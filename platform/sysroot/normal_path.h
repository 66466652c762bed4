// Host paths in one spelling, so that paths can be compared as text.
#pragma once

#include <filesystem>

namespace zk::sysroot::detail {

// Absolute, "." and ".." removed lexically, no trailing separator.
std::filesystem::path NormalPath(const std::filesystem::path& path);

}  // namespace zk::sysroot::detail
