#include "platform/posix/shared_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <system_error>

namespace zk::posix {

bool MakeSharedFolder(const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  struct stat info {};
  if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
  if (info.st_uid == ::geteuid() && (info.st_mode & 07777) != kSharedFolderMode) {
    ::chmod(folder.c_str(), kSharedFolderMode);
  }
  return true;
}

bool ShareWithAll(int fd) {
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return false;
  if (info.st_uid == ::geteuid() && (info.st_mode & 0777) != kSharedFileMode) ::fchmod(fd, kSharedFileMode);
  return true;
}

UniqueFd OpenSharedFile(const std::filesystem::path& path) {
  UniqueFd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, kSharedFileMode));
  if (!fd) return fd;
  if (!ShareWithAll(fd.Get())) {
    fd.Reset();
    errno = EACCES;
    return fd;
  }
  // Reads and writes of a regular file wait as usual.
  ::fcntl(fd.Get(), F_SETFL, ::fcntl(fd.Get(), F_GETFL) & ~O_NONBLOCK);
  return fd;
}

bool ReplaceWholeFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes, mode_t mode) {
  std::string temporary = path.string() + ".XXXXXX";
  UniqueFd fd(::mkstemp(temporary.data()));
  if (!fd) return false;
  const auto written = ::write(fd.Get(), bytes.data(), bytes.size());
  if (written != static_cast<ssize_t>(bytes.size()) || ::fchmod(fd.Get(), mode) != 0 ||
      ::rename(temporary.c_str(), path.c_str()) != 0) {
    ::unlink(temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace zk::posix
