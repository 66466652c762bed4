// Mutexes: owned by one thread at a time, recursively (each wait that takes
// it needs its own release), released only by the owner. A mutex whose owner
// thread ends while owning it is abandoned: the next wait to take it gets
// WAIT_ABANDONED_0 + i and owns it.
#pragma once

#include "platform/sync/handle.h"
#include "platform/win32/types.h"

// nullptr on failure. With a name, a second create within the process opens
// the first mutex (ERROR_ALREADY_EXISTS; `initialOwner` is then ignored, so
// the caller must still wait for it); a name held by an event gives
// ERROR_INVALID_HANDLE.
HANDLE CreateMutexW(BOOL initialOwner, const WCHAR* name = nullptr);
// FALSE with ERROR_NOT_OWNER when the calling thread does not own it.
BOOL ReleaseMutex(HANDLE mutex);

namespace zk::sync {

// Abandons what the calling thread still owns. Runs by itself when any
// thread ends; threads of CreateThread call it before their handle is
// signalled, so whoever waited for the thread sees the mutex abandoned.
void AbandonOwnedMutexes();

}  // namespace zk::sync

namespace zk {

// An unnamed mutex owning its handle.
class Mutex {
 public:
  // Throws std::runtime_error when no descriptor is left.
  explicit Mutex(bool initiallyOwned = false);

  // WAIT_OBJECT_0 or WAIT_ABANDONED_0 (owned either way), or WAIT_TIMEOUT.
  DWORD Wait(DWORD milliseconds = INFINITE) const;
  // False when the calling thread is not the owner.
  bool Release() const;
  HANDLE Handle() const { return handle_.Get(); }

 private:
  UniqueHandle handle_;
};

}  // namespace zk
