/*
 * Implements recursive, owner-tracked mutexes: owner_ holds the owning thread's key, count_ its
 * recursion depth, and the LevelFd is raised only while the mutex is free. Each first acquisition
 * records a weak reference in the thread-local t_owned list. AbandonOwnedMutexes walks that list,
 * frees each mutex still owned and flags it abandoned for the next taker. All state changes happen
 * under DispatcherLock.
 */
#include "platform/sync/mutex.h"

#include "platform/sync/dispatcher.h"
#include "platform/sync/level_fd.h"
#include "platform/sync/object_names.h"
#include "platform/sync/wait.h"
#include "platform/win32/errors.h"
#include "platform/win32/last_error.h"

#include <algorithm>
#include <cerrno>
#include <utility>
#include <vector>

namespace zk::sync {
namespace {

class MutexObject;

// The mutexes this thread owns, abandoned when the thread ends. Touched only
// by its own thread, under the dispatcher lock.
struct OwnedMutexes {
  std::vector<std::weak_ptr<MutexObject>> mutexes;
  ~OwnedMutexes();
};
// Being thread_local, its destructor runs when the thread ends and abandons what the thread still
// owns.
thread_local OwnedMutexes t_owned;

class MutexObject final : public Waitable, public std::enable_shared_from_this<MutexObject> {
 public:
  explicit MutexObject(LevelFd fd) : fd_(std::move(fd)) {}

  // Free, or already owned by this thread, so a recursive wait by the owner succeeds at once.
  bool SignalledFor(std::uint64_t threadKey) const override { return owner_ == 0 || owner_ == threadKey; }

  bool Acquire(std::uint64_t threadKey) override {
    // A recursive take only deepens count_ and adds no list entry, so the list holds one entry per
    // owned mutex.
    if (owner_ == threadKey) {
      ++count_;
      return false;
    }
    owner_ = threadKey;
    count_ = 1;
    // Lowered so other threads' polls stop treating the mutex as ready.
    fd_.Lower();
    auto& owned = t_owned.mutexes;
    // Expired entries are pruned on each take so the list does not keep destroyed mutexes.
    std::erase_if(owned, [](const auto& m) { return m.expired(); });
    owned.push_back(weak_from_this());
    // Clears the flag, so only the first taker after abandonment gets true.
    return std::exchange(abandoned_, false);
  }

  int ReadyFd() const override { return fd_.Get(); }

  bool Release(std::uint64_t threadKey) {
    if (owner_ != threadKey) return false;
    // Taken twice: the first release brings count_ from 2 to 1 and keeps ownership; the second
    // brings it to 0, frees the mutex and raises its descriptor.
    if (--count_ == 0) {
      owner_ = 0;
      fd_.Raise();
      std::erase_if(t_owned.mutexes, [this](const auto& m) {
        auto p = m.lock();
        return p == nullptr || p.get() == this;
      });
    }
    return true;
  }

  void Abandon(std::uint64_t threadKey) {
    if (owner_ != threadKey) return;
    owner_ = 0;
    count_ = 0;
    abandoned_ = true;
    fd_.Raise();
  }

 private:
  LevelFd fd_;
  std::uint64_t owner_ = 0;  // thread key; 0 when free
  std::uint32_t count_ = 0;
  bool abandoned_ = false;
};

OwnedMutexes::~OwnedMutexes() { AbandonOwnedMutexes(); }

std::shared_ptr<KernelObject> MakeMutex(bool initialOwner) {
  // The descriptor starts lowered when initially owned. Acquire then makes the creating thread
  // owner with count 1 and records it in that thread's list.
  auto fd = LevelFd::Create(!initialOwner);
  if (!fd) {
    SetResourceError(errno);
    return nullptr;
  }
  auto mutex = std::make_shared<MutexObject>(std::move(*fd));
  if (initialOwner) {
    std::lock_guard lock(DispatcherLock());
    mutex->Acquire(CurrentThreadKey());
  }
  return mutex;
}

}  // namespace

void AbandonOwnedMutexes() {
  std::vector<std::weak_ptr<MutexObject>> owned;
  {
    std::lock_guard lock(DispatcherLock());
    // The swap leaves the thread's list empty, so a second call, from Run and then from the
    // thread_local destructor, finds nothing to abandon.
    owned.swap(t_owned.mutexes);
    const std::uint64_t self = CurrentThreadKey();
    for (const auto& m : owned) {
      if (auto mutex = m.lock()) mutex->Abandon(self);
    }
  }
}

}  // namespace zk::sync

HANDLE CreateMutexW(BOOL initialOwner, const WCHAR* name) {
  return zk::sync::CreateNamedObject(
      name, [&] { return zk::sync::MakeMutex(initialOwner != FALSE); },
      [](const zk::sync::KernelObject& object) {
        return dynamic_cast<const zk::sync::MutexObject*>(&object) != nullptr;
      });
}

BOOL ReleaseMutex(HANDLE mutex) {
  auto object = zk::sync::ObjectAs<zk::sync::MutexObject>(mutex);
  if (!object) return FALSE;
  std::lock_guard lock(zk::sync::DispatcherLock());
  // Fails for any thread that is not the owner, including after the mutex was abandoned.
  if (!object->Release(zk::sync::CurrentThreadKey())) {
    SetLastError(ERROR_NOT_OWNER);
    return FALSE;
  }
  return TRUE;
}

namespace zk {

Mutex::Mutex(bool initiallyOwned) : handle_(CreateMutexW(initiallyOwned)) {
  if (!handle_) sync::ThrowLastError("CreateMutexW");
}

DWORD Mutex::Wait(DWORD milliseconds) const { return WaitForSingleObject(handle_.Get(), milliseconds); }

bool Mutex::Release() const { return ReleaseMutex(handle_.Get()) != FALSE; }

}  // namespace zk
