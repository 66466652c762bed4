// The folders every sysroot has.
#pragma once

#include <filesystem>

namespace zk::sysroot::detail {

// Creates what is missing; existing folders are matched in any case, so a
// sysroot made by hand with "c/windows" gets no second "Windows". Failures
// are left for the first caller that needs the folder to report.
void CreateLayout(const std::filesystem::path& root);

}  // namespace zk::sysroot::detail
