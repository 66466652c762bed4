#include "platform/posix/shared_files.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string>
#include <system_error>
#include <thread>

namespace zk::posix {
namespace {

// How often a section refused to this user is asked for again.
constexpr int kSectionTries = 50;

// Opens the file when it exists and creates it only when missing: a kernel
// that protects sticky folders (fs.protected_regular) refuses O_CREAT on
// another user's file there, even one every user may write. `open` opens an
// existing one, `create` makes a missing one (EEXIST when another process
// made it meanwhile, which is then opened as it is).
template <class Open, class Create>
UniqueFd OpenOrCreate(Open open, Create create) {
  for (int tries = 0; tries < 4; ++tries) {
    UniqueFd fd(open());
    if (fd || errno != ENOENT) return fd;
    fd = create();
    if (fd || errno != EEXIST) return fd;
  }
  return UniqueFd();
}

// A new shared file, made whole under a name of its own and then linked into
// place: the umask cuts the mode a creating open gives, and no other user
// may find the file before it is open to all.
UniqueFd CreateSharedFile(const std::filesystem::path& path) {
  std::string temporary = path.string() + ".XXXXXX";
  UniqueFd fd(::mkostemp(temporary.data(), O_CLOEXEC));
  if (!fd) return fd;
  const bool linked = ::fchmod(fd.Get(), kSharedFileMode) == 0 && ::link(temporary.c_str(), path.c_str()) == 0;
  const int error = errno;
  ::unlink(temporary.c_str());
  if (!linked) {
    errno = error;
    return UniqueFd();
  }
  return fd;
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
  UniqueFd fd = Shared(OpenOrCreate(
      [&] { return UniqueFd(::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)); },
      [&] { return CreateSharedFile(path); }));
  // Reads and writes of a regular file wait as usual.
  if (fd) ::fcntl(fd.Get(), F_SETFL, ::fcntl(fd.Get(), F_GETFL) & ~O_NONBLOCK);
  return fd;
}

UniqueFd OpenSharedFileToRead(const std::filesystem::path& path) {
  return UniqueFd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
}

UniqueFd OpenSharedMemory(const std::string& name) {
  // A section has no name of its own to be made under: one made this instant
  // by another user is open to all a moment later, so a refusal is asked
  // again a few times.
  for (int tries = 0;; ++tries) {
    UniqueFd fd = Shared(OpenOrCreate(
        [&] { return UniqueFd(::shm_open(name.c_str(), O_RDWR | O_CLOEXEC, kSharedFileMode)); },
        [&] { return UniqueFd(::shm_open(name.c_str(), O_RDWR | O_CLOEXEC | O_CREAT | O_EXCL, kSharedFileMode)); }));
    if (fd || errno != EACCES || tries == kSectionTries) return fd;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

UniqueFd OpenOwnFileToAppend(const std::filesystem::path& path, mode_t mode) {
  UniqueFd fd(::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, mode));
  if (!fd) return fd;
  struct stat info {};
  if (::fstat(fd.Get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) {
    errno = EACCES;
    return UniqueFd();
  }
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
    const int error = written < 0 || written == static_cast<ssize_t>(bytes.size()) ? errno : ENOSPC;
    ::unlink(temporary.c_str());
    errno = error;
    return false;
  }
  return true;
}

}  // namespace zk::posix
