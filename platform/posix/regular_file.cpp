#include "platform/posix/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

namespace zk::posix {

namespace {

// The descriptor when it is a regular file, made blocking again; empty with
// errno set to `otherwise` (EISDIR for a folder) when it is none.
UniqueFd KeepRegular(UniqueFd fd, int otherwise) {
  if (!fd) return {};
  struct stat info {};
  if (::fstat(fd.Get(), &info) != 0) return {};
  if (!S_ISREG(info.st_mode)) {
    errno = S_ISDIR(info.st_mode) ? EISDIR : otherwise;
    return {};
  }
  const int flags = ::fcntl(fd.Get(), F_GETFL);
  if (flags < 0 || ::fcntl(fd.Get(), F_SETFL, flags & ~O_NONBLOCK) != 0) return {};
  return fd;
}

}  // namespace

UniqueFd OpenRegularFile(const std::filesystem::path& path) {
  return KeepRegular(UniqueFd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)), ENOENT);
}

UniqueFd CreateRegularFile(const std::filesystem::path& path, mode_t mode) {
  // Emptied only once it is known to be a regular file: what O_TRUNC does
  // to anything else is unspecified.
  UniqueFd fd = KeepRegular(UniqueFd(::open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, mode)), EACCES);
  if (fd && ::ftruncate(fd.Get(), 0) != 0) return {};
  return fd;
}

bool ReadToEnd(int fd, std::string& bytes) {
  char buffer[16384];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) return true;
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
}

std::optional<std::string> ReadRegularFile(const std::filesystem::path& path) {
  const UniqueFd fd = OpenRegularFile(path);
  std::string bytes;
  if (!fd || !ReadToEnd(fd.Get(), bytes)) return std::nullopt;
  return bytes;
}

}  // namespace zk::posix
