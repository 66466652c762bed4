// Reading one value of the program's INI file, which lies beside the program
// rather than in the sysroot, through the platform's INI store (same rules
// as the profile calls), as the start-up reads the printer choice and the
// rights.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zk::statmon {

// The value in the ANSI code page, at most `limit` bytes; empty when the
// file, the section or the key is missing.
std::string ReadProfileText(const std::filesystem::path& file, std::string_view section, std::string_view key,
                            std::size_t limit);
// The same, but nullopt when the file is there and cannot be read, so that
// a caller can keep what it had.
std::optional<std::string> TryReadProfileText(const std::filesystem::path& file, std::string_view section,
                                              std::string_view key, std::size_t limit);

}  // namespace zk::statmon
