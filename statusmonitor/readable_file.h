// Whether a file the user named can be opened for reading: a path text in
// Windows form, tried by opening and closing it again.
#pragma once

#include <string_view>

namespace zk::statmon {

// False for no such file, a folder, no access or a path outside the drives.
bool OpensForReading(std::u16string_view windowsPath);

// Spaces off both ends, as the program takes typed texts.
std::u16string_view TrimSpaces(std::u16string_view text);

}  // namespace zk::statmon
