/*
 * Lists the argument vectors of running processes whose program link resolves to the given file
 * and whose starting environment holds this process's exact ZK_ROOT entry, read from /proc.
 */
#include "tests/support/sysroot_processes.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace zk::test {

namespace {

// A /proc file of NUL-separated strings.
std::vector<std::string> Strings(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> strings;
  // Splits at each NUL; a trailing NUL adds no empty string, so "a\0b\0" gives {"a", "b"}, and an
  // empty or unreadable file gives none.
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t end = bytes.find('\0', at);
    strings.push_back(bytes.substr(at, end == std::string::npos ? std::string::npos : end - at));
    at = end == std::string::npos ? bytes.size() : end + 1;
  }
  return strings;
}

}  // namespace

std::vector<std::vector<std::string>> SysrootProcessesRunning(const std::filesystem::path& program) {
  const char* root = std::getenv("ZK_ROOT");
  // With ZK_ROOT unset, the entry sought is the bare "ZK_ROOT=", which only a process with that
  // empty value carries.
  const std::string sysroot = std::string("ZK_ROOT=") + (root != nullptr ? root : "");
  std::error_code error;
  const auto wanted = std::filesystem::canonical(program, error);
  std::vector<std::vector<std::string>> found;
  if (error) return found;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
    const std::string pid = entry.path().filename().string();
    // Skips entries such as self that name no process.
    if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
    // A zombie's program link cannot be read.
    std::error_code gone;
    if (std::filesystem::read_symlink(entry.path() / "exe", gone) != wanted || gone) continue;
    const auto environment = Strings(entry.path() / "environ");
    if (std::find(environment.begin(), environment.end(), sysroot) == environment.end()) continue;
    found.push_back(Strings(entry.path() / "cmdline"));
  }
  return found;
}

}  // namespace zk::test
