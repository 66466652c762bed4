// A hive file shared by every process of a sysroot.
//
// Writers hold an exclusive flock on <name>.lock, re-read the hive if
// another process replaced it, apply their change and replace the file
// atomically (temporary file + rename), so no update is lost. Readers need
// no lock: the file they open is always a complete one. Each process keeps
// the parsed hive and re-reads it only when the file was replaced.
#pragma once

#include "platform/registry/hive.h"
#include "platform/posix/unique_fd.h"

#include <sys/stat.h>
#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <mutex>
#include <string_view>
#include <utility>

namespace zk::registry::detail {

enum class HiveId { kLocalMachine, kCurrentUser };

class HiveStore {
 public:
  // inMemory: the hive is never read from or written to its file.
  HiveStore(const std::filesystem::path& folder, std::string_view name, bool inMemory = false);

  // read(const Hive&) -> LONG, on the current content.
  template <class ReadFn>
  LONG Read(ReadFn&& read) {
    std::lock_guard lock(mutex_);
    if (const LONG error = LoadLocked()) {
      return error;
    }
    return read(std::as_const(hive_));
  }

  // write(Hive&, bool& changed) -> LONG, under the hive's file lock; the
  // file is replaced when `changed` was set. A failed write of the file is
  // the result and leaves the hive as it was.
  template <class WriteFn>
  LONG Write(WriteFn&& write) {
    std::lock_guard lock(mutex_);
    posix::UniqueFd fileLock;
    if (const LONG error = LockFile(fileLock)) {
      return error;
    }
    if (const LONG error = LoadLocked()) {
      return error;
    }
    bool changed = false;
    const LONG result = write(hive_, changed);
    if (changed) {
      if (const LONG error = SaveLocked()) {
        return error;
      }
    }
    return result;
  }

 private:
  // What tells one hive file from another. The file last read stays open
  // (held_), so its inode cannot be reused by a newer file: a different
  // inode always means a replaced file.
  struct Identity {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    bool operator==(const Identity& other) const;
  };

  static Identity IdentityOf(const struct stat& info);
  LONG LockFile(posix::UniqueFd& fileLock) const;
  LONG LoadLocked();
  LONG SaveLocked();

  std::mutex mutex_;
  const bool inMemory_;
  std::filesystem::path hivePath_;
  std::filesystem::path lockPath_;
  std::filesystem::path tempPath_;
  Hive hive_;
  bool loaded_ = false;
  Identity identity_;
  posix::UniqueFd held_;
};

// The store of a hive of the current sysroot. Stores of a former sysroot
// live on while handles into them are open.
std::shared_ptr<HiveStore> CurrentHiveStore(HiveId hive);

// For a process alone on its sysroot that needs no hive on disk (a fuzz
// target, which would otherwise rewrite a hive file for every key it
// changes): the stores made after this call start empty and keep their
// hives in memory only, never reading, locking or writing the files
// (until a call with false).
void KeepHivesInMemory(bool keep = true);

}  // namespace zk::registry::detail
