/*
 * Checks that a Windows path maps to a host file that opens read-only and is not a directory, and
 * trims spaces from text.
 */
#include "statusmonitor/readable_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include "platform/posix/unique_fd.h"
#include "platform/sysroot/sysroot.h"

namespace zk::statmon {

bool OpensForReading(std::u16string_view windowsPath) {
  const auto host = sysroot::HostPath(windowsPath);
  if (!host) return false;
  const posix::UniqueFd file(::open(host->c_str(), O_RDONLY | O_CLOEXEC));
  struct stat status {};
  return file && ::fstat(file.Get(), &status) == 0 && !S_ISDIR(status.st_mode);
}

std::u16string_view TrimSpaces(std::u16string_view text) {
  const auto first = text.find_first_not_of(u' ');
  if (first == std::u16string_view::npos) return {};
  // Only the space character is trimmed; an empty or all-space text gives an empty view.
  return text.substr(first, text.find_last_not_of(u' ') - first + 1);
}

}  // namespace zk::statmon
