// Opening a file that a user or a caller names, to read or write it: the
// open never waits (a FIFO or a device answers at once) and only a regular
// file is taken, so a FIFO where a settings or data file belongs reads as
// missing instead of hanging its reader or writer.
#pragma once

#include "platform/posix/unique_fd.h"

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>

namespace zk::posix {

// The regular file open for reading, its reads blocking as usual; empty with
// errno set otherwise (EISDIR for a folder, ENOENT for anything else that is
// no regular file).
UniqueFd OpenRegularFile(const std::filesystem::path& path);

// The regular file created, or emptied, for writing, with permissions
// `mode` when new; the open never waits either. Empty with errno set when it
// is no regular file (EISDIR for a folder, EACCES for anything else), which
// is left as it was.
UniqueFd CreateRegularFile(const std::filesystem::path& path, mode_t mode = 0644);

// Reads from the descriptor to its end; false on a read error.
bool ReadToEnd(int fd, std::string& bytes);

// All of the regular file; nullopt when it is none or cannot be read.
std::optional<std::string> ReadRegularFile(const std::filesystem::path& path);

}  // namespace zk::posix
