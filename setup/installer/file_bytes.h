// A whole file read or written as bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace zk::installer {

// The file's bytes; nullopt, with the last error set, when it cannot be
// opened or read, or holds more than `limit` bytes.
std::optional<std::vector<std::uint8_t>> ReadFileBytes(const std::u16string& path, std::size_t limit);

// Replaces the file with `bytes`; a file written in part is deleted.
bool WriteFileBytes(const std::u16string& path, std::span<const std::uint8_t> bytes);

}  // namespace zk::installer
