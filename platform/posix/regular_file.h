// Opening a file that a user or a caller names, to read it: the open never
// waits (a FIFO or a device answers at once) and only a regular file is
// taken, so a FIFO where a settings or data file belongs reads as missing
// instead of hanging its reader.
#pragma once

#include "platform/posix/unique_fd.h"

#include <filesystem>
#include <optional>
#include <string>

namespace zk::posix {

// The regular file open for reading, its reads blocking as usual; empty with
// errno set otherwise (EISDIR for a folder, ENOENT for anything else that is
// no regular file).
UniqueFd OpenRegularFile(const std::filesystem::path& path);

// Reads from the descriptor to its end; false on a read error.
bool ReadToEnd(int fd, std::string& bytes);

// All of the regular file; nullopt when it is none or cannot be read.
std::optional<std::string> ReadRegularFile(const std::filesystem::path& path);

}  // namespace zk::posix
