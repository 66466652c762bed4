// A named mutex shared by every process of the sysroot: an exclusive lock on
// a file in the run folder, plus an in-process lock so that threads of one
// process also take turns. Ends with its owner: a process that dies holding
// it releases it.
#pragma once

#include <filesystem>
#include <memory>
#include <string_view>

namespace zk::system {

// The file in the run folder that stands for the mutex `name`.
std::filesystem::path SystemMutexFile(std::u16string_view name);

class SystemMutex {
 public:
  // Opens (creating when needed) the mutex of that name. The name is
  // case-sensitive, as kernel object names.
  explicit SystemMutex(std::u16string_view name);
  ~SystemMutex();
  SystemMutex(const SystemMutex&) = delete;
  SystemMutex& operator=(const SystemMutex&) = delete;

  // False when the mutex file could not be opened.
  bool Valid() const;
  // Waits until owned, at most posix::kFileLockWaitMs; false when the lock
  // fails or stays held (errno EWOULDBLOCK).
  bool Lock();
  void Unlock();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace zk::system
