/*
 * Keeps a process's parsed copy of one hive file in step with the disk. Write takes the flock
 * through LockFile, and LoadLocked re-reads the file only when its stat identity differs from the
 * one last read. The caller's change is then applied, and SaveLocked writes a temporary file and
 * renames it over the hive. loaded_, identity_ and held_ together record which file hive_ came
 * from, and each path that could leave them stale clears loaded_.
 */
#include "platform/registry/hive_store.h"

#include "platform/posix/file_lock.h"
#include "platform/registry/hive_format.h"
#include "platform/sysroot/sysroot.h"
#include "platform/win32/errno_error.h"
#include "platform/win32/errors.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <string>
#include <vector>

namespace zk::registry::detail {

namespace {

// ENOMEM becomes ERROR_NOT_ENOUGH_MEMORY; any other errno goes to win32::AccessDeniedOr with the
// caller's fallback code.
LONG ErrorFromErrno(int error, DWORD otherwise) {
  return static_cast<LONG>(error == ENOMEM ? ERROR_NOT_ENOUGH_MEMORY : win32::AccessDeniedOr(error, otherwise));
}

bool ReadAll(int fd, std::size_t size, std::vector<BYTE>& bytes) {
  bytes.resize(size);
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::read(fd, bytes.data() + done, size - done);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    // A read of 0 bytes means the file ended before its stat size, which counts as a failure.
    if (n <= 0) {
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

bool WriteAll(int fd, std::span<const BYTE> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

HiveStore::Identity HiveStore::IdentityOf(const struct stat& info) {
  return Identity{true, info.st_dev, info.st_ino, info.st_size, info.st_mtim};
}

bool HiveStore::Identity::operator==(const Identity& other) const {
  return exists == other.exists && device == other.device && inode == other.inode &&
         size == other.size && modified.tv_sec == other.modified.tv_sec &&
         modified.tv_nsec == other.modified.tv_nsec;
}

HiveStore::HiveStore(const std::filesystem::path& folder, std::string_view name, bool inMemory)
    : inMemory_(inMemory),
      hivePath_(folder / (std::string(name) + ".hive")),
      lockPath_(folder / (std::string(name) + ".lock")),
      tempPath_(folder / (std::string(name) + ".hive.tmp")) {}

LONG HiveStore::LockFile(posix::UniqueFd& fileLock) const {
  if (inMemory_) {
    return 0;
  }
  // The flock lasts as long as the caller's fileLock stays open, that is, for the rest of Write.
  fileLock.Reset(::open(lockPath_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644));
  if (!fileLock) {
    return ErrorFromErrno(errno, ERROR_CANTWRITE);
  }
  if (!posix::LockExclusive(fileLock.Get())) {
    return ErrorFromErrno(errno, ERROR_CANTWRITE);
  }
  return 0;
}

LONG HiveStore::LoadLocked() {
  if (inMemory_) {
    loaded_ = true;  // the hive made empty with the store is the whole truth
    return 0;
  }
  struct stat info {};
  // An unchanged identity means hive_ is still current, so no open is needed.
  if (loaded_ && ::stat(hivePath_.c_str(), &info) == 0 && IdentityOf(info) == identity_) {
    return 0;
  }
  // The path may have been replaced since the stat: what counts is the file
  // actually opened.
  posix::UniqueFd file(::open(hivePath_.c_str(), O_RDONLY | O_CLOEXEC));
  if (!file) {
    if (errno != ENOENT) {
      return ErrorFromErrno(errno, ERROR_CANTREAD);
    }
    // A missing file after a loaded empty hive needs no reset. A first load, or a file removed
    // since it was read, starts over from an empty hive.
    if (!loaded_ || identity_.exists) {  // no hive written yet: an empty one
      hive_ = Hive{};
      identity_ = Identity{};
      held_.Reset();
      loaded_ = true;
    }
    return 0;
  }
  if (::fstat(file.Get(), &info) != 0) {
    return ErrorFromErrno(errno, ERROR_CANTREAD);
  }
  if (loaded_ && IdentityOf(info) == identity_) {
    return 0;
  }
  // Cleared before reading, so a failed read or decode leaves hive_ marked stale and the next call
  // tries again.
  loaded_ = false;
  std::vector<BYTE> bytes;
  if (!ReadAll(file.Get(), static_cast<std::size_t>(info.st_size), bytes)) {
    return static_cast<LONG>(ERROR_CANTREAD);
  }
  auto hive = DecodeHive(bytes);
  if (!hive) {
    return static_cast<LONG>(ERROR_BADDB);
  }
  hive_ = std::move(*hive);
  identity_ = IdentityOf(info);
  held_ = std::move(file);
  loaded_ = true;
  return 0;
}

LONG HiveStore::SaveLocked() {
  if (inMemory_) {
    return 0;
  }
  // Whatever fails below, the next call reads the file again rather than
  // trusting a hive that may not be on disk.
  loaded_ = false;
  const std::vector<BYTE> bytes = EncodeHive(hive_);
  // O_TRUNC discards anything left by an earlier failed save. The temporary path is shared, so
  // only the holder of the file lock may use it.
  posix::UniqueFd file(::open(tempPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  if (!file) {
    return ErrorFromErrno(errno, ERROR_CANTWRITE);
  }
  struct stat info {};
  // The fstat comes before the rename, and rename keeps the inode, so identity_ matches the file
  // that becomes the hive.
  if (!WriteAll(file.Get(), bytes) || ::fstat(file.Get(), &info) != 0 ||
      ::rename(tempPath_.c_str(), hivePath_.c_str()) != 0) {
    // The error is taken before unlink can change errno.
    const LONG error = ErrorFromErrno(errno, ERROR_CANTWRITE);
    ::unlink(tempPath_.c_str());
    return error;
  }
  identity_ = IdentityOf(info);
  held_ = std::move(file);
  loaded_ = true;
  return 0;
}

namespace {

std::atomic<bool> hivesInMemory{false};

}  // namespace

void KeepHivesInMemory(bool keep) { hivesInMemory.store(keep); }

std::shared_ptr<HiveStore> CurrentHiveStore(HiveId hive) {
  struct Stores {
    std::mutex mutex;
    const std::filesystem::path* root = nullptr;
    std::array<std::shared_ptr<HiveStore>, 2> open;
  };
  static auto* stores = new Stores;  // never destroyed: handles may be used while exiting
  const std::filesystem::path& root = sysroot::Root();
  std::lock_guard lock(stores->mutex);
  if (stores->root != &root) {  // Root() hands out one object per sysroot
    stores->root = &root;
    stores->open = {};
  }
  auto& store = stores->open[static_cast<std::size_t>(hive)];
  if (!store) {
    // HiveId's values index this array: kLocalMachine gives HKLM.hive and kCurrentUser gives
    // HKCU.hive, both under <root>/registry.
    static constexpr std::array<std::string_view, 2> kFileNames = {"HKLM", "HKCU"};
    store = std::make_shared<HiveStore>(root / "registry", kFileNames[static_cast<std::size_t>(hive)],
                                        hivesInMemory.load());
  }
  return store;
}

}  // namespace zk::registry::detail
