// Where a pipe's instance sockets live: <run>/pipes/<key>.<pid>.<n>, with
// <key> the digest of the case-folded name (Windows pipe names ignore case)
// and <key>.lock held shared by every process serving the pipe.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zk::pipe::detail {

struct PipeLocation {
  std::u16string name;  // as given, without "\\.\pipe\"
  std::string key;      // 16 hex digits
};

// Parses "\\HOST\pipe\NAME". nullopt with the last error set:
// ERROR_INVALID_NAME for another form or an empty name, ERROR_BAD_NETPATH
// for a host that is not this computer.
std::optional<PipeLocation> ParsePipePath(std::u16string_view path);

// <run>/pipes, created open to every local user (sticky, like /tmp).
std::filesystem::path PipeFolder();
std::filesystem::path LockPath(const PipeLocation& pipe);
// The instance sockets now present, in name order.
std::vector<std::filesystem::path> InstancePaths(const PipeLocation& pipe);
// True when some process holds the pipe's lock shared, that is serves it.
bool PipeIsServed(const PipeLocation& pipe);

}  // namespace zk::pipe::detail
