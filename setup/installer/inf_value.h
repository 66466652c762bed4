// One value of the information file, as every name the installer takes
// from it is read.
#pragma once

#include "platform/win32/types.h"

#include <string>

namespace zk::installer {

// The value of `key` in `section` of `file`, read through a buffer of
// `size` bytes and taken up to its first NUL: a name is a C string, so the
// install's checks, its record and the uninstall's deletions all see the
// same one.
std::string ReadInfString(const char* section, const char* key, const std::string& file, DWORD size);

}  // namespace zk::installer
