// Product versions of installed and shipped files, from their version
// resources.
#pragma once

#include "platform/version/version_info.h"

#include <string_view>

namespace zk::setup {

// 1 when the file's version resource has a root block, copied to `fixed`.
int ReadFixedVersionInfo(std::u16string_view path, VS_FIXEDFILEINFO& fixed);

// -1, 0 or 1 as the first file's product version is lower, equal or
// higher; a missing or unversioned first file is lower, a missing or
// unversioned second one higher.
int CompareProductVersions(std::u16string_view first, std::u16string_view second);

}  // namespace zk::setup
