#include "platform/system/system_mutex.h"

#include "platform/digest/fnv1a.h"
#include "platform/posix/file_lock.h"
#include "platform/posix/shared_files.h"
#include "platform/posix/unique_fd.h"
#include "platform/sysroot/sysroot.h"
#include "platform/text/utf.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/file.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>

namespace zk::system {
namespace {

// One in-process lock per name, so threads wait here and only one of them
// holds the file lock at a time.
std::mutex& ProcessLockOf(const std::string& key) {
  static std::mutex tableLock;
  static std::map<std::string, std::unique_ptr<std::mutex>> table;
  std::lock_guard guard(tableLock);
  auto& slot = table[key];
  if (!slot) slot = std::make_unique<std::mutex>();
  return *slot;
}

}  // namespace

std::filesystem::path SystemMutexFile(std::u16string_view name) {
  return sysroot::RunDirectory() / "locks" / (digest::Fnv1a64Hex(text::Narrow(name)) + ".mutex");
}

struct SystemMutex::State {
  posix::UniqueFd fd;
  std::mutex* processLock = nullptr;
  bool owned = false;
};

SystemMutex::SystemMutex(std::u16string_view name) : state_(std::make_unique<State>()) {
  const std::filesystem::path file = SystemMutexFile(name);
  const std::filesystem::path folder = file.parent_path();
  std::error_code error;
  // Every local user's processes share the machine's mutexes, as the
  // system's global names are shared: the folder is open to all (sticky),
  // and a mutex file is readable and writable by all.
  if (std::filesystem::create_directories(folder, error)) ::chmod(folder.c_str(), 01777);
  const std::string path = file.string();
  // Never through a link another user left at the name, nor changing the
  // mode of a file not this user's own.
  state_->fd = posix::OpenSharedFile(path);
  state_->processLock = &ProcessLockOf(path);
}

SystemMutex::~SystemMutex() {
  if (state_->owned) Unlock();
}

bool SystemMutex::Valid() const { return static_cast<bool>(state_->fd); }

bool SystemMutex::Lock() {
  if (!Valid()) return false;
  state_->processLock->lock();
  // Every local user may open the mutex's file, so another user may hold it
  // for as long as it likes: the wait is bounded.
  if (!posix::LockExclusive(state_->fd.Get())) {
    state_->processLock->unlock();
    return false;
  }
  state_->owned = true;
  return true;
}

void SystemMutex::Unlock() {
  if (!state_->owned) return;
  state_->owned = false;
  ::flock(state_->fd.Get(), LOCK_UN);
  state_->processLock->unlock();
}

}  // namespace zk::system
