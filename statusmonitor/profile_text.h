// Reading one value of the program's INI file (ANSI text, "[SECTION]" and
// "KEY=VALUE" lines, names compared without regard to case), as the start-up
// reads the printer choice and the rights.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace zk::statmon {

// The value with blanks at both ends removed, at most `limit` bytes; empty
// when the file, the section or the key is missing.
std::string ReadProfileText(const std::filesystem::path& file, std::string_view section, std::string_view key,
                            std::size_t limit);

}  // namespace zk::statmon
