/*
 * Turns a Win32 pipe path into a PipeLocation and maps it onto files in the shared pipes folder.
 * Those files are a lock file, whose shared locks mark live servers, and one socket file per
 * listening instance. All of them are named by a hash of the case-folded pipe name. ParsePipePath
 * produces the key, LockPath and InstancePaths derive file names from it, and PipeIsServed probes
 * the lock.
 */
#include "platform/pipe/pipe_location.h"

#include "platform/digest/fnv1a.h"
#include "platform/posix/shared_files.h"
#include "platform/posix/unique_fd.h"
#include "platform/sysroot/sysroot.h"
#include "platform/system/identity.h"
#include "platform/text/case_fold.h"
#include "platform/text/utf.h"
#include "platform/win32/errors.h"
#include "platform/win32/last_error.h"

#include <sys/file.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace zk::pipe::detail {
namespace fs = std::filesystem;

std::optional<PipeLocation> ParsePipePath(std::u16string_view path) {
  constexpr std::u16string_view kPipe = u"pipe\\";
  // The path needs at least three characters, starting with two backslashes; anything else is
  // ERROR_INVALID_NAME.
  if (path.size() < 3 || path[0] != u'\\' || path[1] != u'\\') {
    SetLastError(ERROR_INVALID_NAME);
    return std::nullopt;
  }
  path.remove_prefix(2);
  const auto slash = path.find(u'\\');
  if (slash == std::u16string_view::npos || slash == 0) {
    SetLastError(ERROR_INVALID_NAME);
    return std::nullopt;
  }
  const std::u16string_view host = path.substr(0, slash);
  std::u16string_view rest = path.substr(slash + 1);
  // The "pipe\" segment matches regardless of case and must be followed by a name: "\\.\PIPE\x"
  // passes, "\\.\pipe\" does not.
  if (rest.size() <= kPipe.size() || text::FoldCase(rest.substr(0, kPipe.size())) != text::FoldCase(kPipe)) {
    SetLastError(ERROR_INVALID_NAME);
    return std::nullopt;
  }
  rest.remove_prefix(kPipe.size());
  // The host is checked after the path's form, so a malformed remote path gives ERROR_INVALID_NAME
  // rather than ERROR_BAD_NETPATH.
  if (host != u"." && text::FoldCase(host) != text::FoldCase(system::ComputerName())) {
    SetLastError(ERROR_BAD_NETPATH);
    return std::nullopt;
  }
  PipeLocation location{std::u16string(rest), {}};
  // Folding before hashing makes names that differ only in case share one key, and so one set of
  // files.
  location.key = digest::Fnv1a64Hex(text::Narrow(text::FoldCase(rest)));
  return location;
}

fs::path PipeFolder() {
  const fs::path folder = sysroot::RunDirectory() / "pipes";
  std::error_code error;
  // Every local user may serve and open pipes, as on the system this stands
  // for; the sticky bit keeps each user's sockets their own to remove.
  if (fs::create_directories(folder, error)) ::chmod(folder.c_str(), 01777);
  return folder;
}

fs::path LockPath(const PipeLocation& pipe) { return PipeFolder() / (pipe.key + ".lock"); }

std::vector<fs::path> InstancePaths(const PipeLocation& pipe) {
  std::vector<fs::path> paths;
  std::error_code error;
  const std::string prefix = pipe.key + ".";
  for (const auto& entry : fs::directory_iterator(PipeFolder(), error)) {
    const std::string file = entry.path().filename().string();
    // Only names that start with the key and a dot belong to this pipe.
    if (file.rfind(prefix, 0) != 0) continue;
    const std::string tail = file.substr(prefix.size());
    // The lock file and names ending in .tmp are not instances.
    if (tail == "lock" || tail.ends_with(".tmp")) continue;
    paths.push_back(entry.path());
  }
  // Sorting makes every client try the instances in the same order.
  std::sort(paths.begin(), paths.end());
  return paths;
}

bool PipeIsServed(const PipeLocation& pipe) {
  posix::UniqueFd fd = posix::OpenSharedFileToRead(LockPath(pipe));
  // A lock file that cannot be opened counts as not served.
  if (!fd) return false;
  // The exclusive lock succeeds only when no server holds a shared lock. It is dropped at once, so
  // a server starting now waits no longer than this probe.
  if (::flock(fd.Get(), LOCK_EX | LOCK_NB) == 0) {
    ::flock(fd.Get(), LOCK_UN);
    return false;
  }
  return true;
}

}  // namespace zk::pipe::detail
