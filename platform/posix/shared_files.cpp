#include "platform/posix/shared_files.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <system_error>

namespace zk::posix {
namespace {

// Opens the file when it exists and creates it only when missing: a kernel
// that protects sticky folders (fs.protected_regular) refuses O_CREAT on
// another user's file there, even one every user may write. `open` takes
// the creation flags to add.
template <class Open>
UniqueFd OpenOrCreate(Open open) {
  for (int tries = 0; tries < 4; ++tries) {
    UniqueFd fd(open(0));
    if (fd || errno != ENOENT) return fd;
    fd = UniqueFd(open(O_CREAT | O_EXCL));
    if (fd || errno != EEXIST) return fd;  // made meanwhile: opened as it is
  }
  return UniqueFd();
}

// The file given its shared mode back, or empty with errno EACCES when it is
// no regular file.
UniqueFd Shared(UniqueFd fd) {
  if (fd && !ShareWithAll(fd.Get())) {
    fd.Reset();
    errno = EACCES;
  }
  return fd;
}

}  // namespace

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
  UniqueFd fd = Shared(OpenOrCreate([&](int create) {
    return ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | create, kSharedFileMode);
  }));
  // Reads and writes of a regular file wait as usual.
  if (fd) ::fcntl(fd.Get(), F_SETFL, ::fcntl(fd.Get(), F_GETFL) & ~O_NONBLOCK);
  return fd;
}

UniqueFd OpenSharedMemory(const std::string& name) {
  return Shared(OpenOrCreate(
      [&](int create) { return ::shm_open(name.c_str(), O_RDWR | O_CLOEXEC | create, kSharedFileMode); }));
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
