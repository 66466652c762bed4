// The command log of one target as a text file, one line per entry, and
// clearing it.
#pragma once

#include <filesystem>

namespace zk::usb {

// The number of lines written; 0 for an empty log (no file is created);
// -1 when the target is outside 0..6 or the file cannot be written.
int WriteCommandLogFile(int target, const std::filesystem::path& file);
// 0; -1 for a target outside 0..6.
int ClearCommandLog(int target);

}  // namespace zk::usb
