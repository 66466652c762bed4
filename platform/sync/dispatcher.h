// What every waitable object shares: one dispatcher lock, under which a wait
// checks and acquires its objects atomically, and a descriptor per object
// that is readable while the object is signalled, so a blocked wait is a
// plain poll(2) and may later mix in pipe and socket descriptors.
#pragma once

#include "platform/sync/handle.h"

#include <cstdint>
#include <mutex>

namespace zk::sync {

// Guards the signalled state of every waitable object.
std::mutex& DispatcherLock();

// The calling thread's identity for ownership. Unique for the life of the
// process: unlike pthread ids, a key is never reused by a later thread.
std::uint64_t CurrentThreadKey();

class Waitable : public KernelObject {
 public:
  // Both called with DispatcherLock() held, on the waiting thread.
  virtual bool SignalledFor(std::uint64_t threadKey) const = 0;
  // Takes the object for the waiting thread (resets an auto-reset event,
  // owns a mutex). Returns true when it was a mutex abandoned by its owner.
  virtual bool Acquire(std::uint64_t threadKey) = 0;

  // Readable while the object is signalled for threads that do not own it.
  // A readable descriptor is a hint to recheck under the lock, never a claim.
  virtual int ReadyFd() const = 0;
};

}  // namespace zk::sync
