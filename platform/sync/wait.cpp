/*
 * Implements the Win32 waits. Wait() turns each handle into a shared Waitable, then loops. Under
 * the dispatcher lock it tries to satisfy the wait with TryAny or TryAll, which also collect the
 * descriptors of objects not yet signalled. Outside the lock it blocks in the clock's Poll on
 * those descriptors until one is readable or the deadline passes. The shared pointers keep every
 * object alive for the whole wait.
 */
#include "platform/sync/wait.h"

#include "platform/clock/clock.h"
#include "platform/sync/dispatcher.h"
#include "platform/sync/level_fd.h"
#include "platform/win32/errors.h"
#include "platform/win32/last_error.h"

#include <algorithm>
#include <cerrno>
#include <functional>
#include <optional>
#include <vector>

namespace zk::sync {
namespace {

using Objects = std::vector<std::shared_ptr<Waitable>>;

// Sets the last error and returns WAIT_FAILED, so each failure path is a single return.
DWORD Fail(DWORD error) {
  SetLastError(error);
  return WAIT_FAILED;
}

// Compares object identities, not handle values, so two handles to one object count as a
// duplicate. Sorting with std::less<> gives pointers a total order, which puts equal pointers next
// to each other.
bool HasDuplicates(const Objects& objects) {
  std::vector<const Waitable*> sorted;
  sorted.reserve(objects.size());
  for (const auto& object : objects) sorted.push_back(object.get());
  std::sort(sorted.begin(), sorted.end(), std::less<>());
  return std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end();
}

// Under the dispatcher lock. The result when satisfied; otherwise nullopt and
// the descriptors to poll in `fds`.
std::optional<DWORD> TryAny(const Objects& objects, std::uint64_t self, std::vector<pollfd>& fds) {
  // Scans in index order and stops at the first signalled object, so the lowest index wins and
  // only that object is acquired.
  for (std::size_t i = 0; i < objects.size(); ++i) {
    if (objects[i]->SignalledFor(self)) {
      const bool abandoned = objects[i]->Acquire(self);
      return (abandoned ? WAIT_ABANDONED_0 : WAIT_OBJECT_0) + static_cast<DWORD>(i);
    }
    fds.push_back(pollfd{objects[i]->ReadyFd(), POLLIN, 0});
  }
  return std::nullopt;
}

std::optional<DWORD> TryAll(const Objects& objects, std::uint64_t self, std::vector<pollfd>& fds) {
  for (const auto& object : objects) {
    if (!object->SignalledFor(self)) fds.push_back(pollfd{object->ReadyFd(), POLLIN, 0});
  }
  if (!fds.empty()) return std::nullopt;
  std::optional<std::size_t> firstAbandoned;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    // Acquire is evaluated first, so every object is acquired even after an abandoned one has been
    // found; firstAbandoned keeps the lowest such index.
    if (objects[i]->Acquire(self) && !firstAbandoned) firstAbandoned = i;
  }
  return firstAbandoned ? WAIT_ABANDONED_0 + static_cast<DWORD>(*firstAbandoned) : WAIT_OBJECT_0;
}

DWORD Wait(std::span<const HANDLE> handles, bool waitAll, DWORD milliseconds) {
  if (handles.empty() || handles.size() > MAXIMUM_WAIT_OBJECTS) return Fail(ERROR_INVALID_PARAMETER);
  Objects objects;
  objects.reserve(handles.size());
  for (HANDLE handle : handles) {
    auto object = std::dynamic_pointer_cast<Waitable>(ObjectOf(handle));
    if (!object) return Fail(ERROR_INVALID_HANDLE);
    objects.push_back(std::move(object));
  }
  if (waitAll && HasDuplicates(objects)) return Fail(ERROR_INVALID_PARAMETER);

  // One clock for the whole wait, even if the current one changes meanwhile.
  Clock& clock = CurrentClock();
  std::optional<std::uint64_t> deadline;
  // The deadline is in the clock's ticks: with TickMs() at 1000 and a 500 ms timeout, the wait
  // times out once the tick reaches 1500.
  if (milliseconds != INFINITE) deadline = clock.TickMs() + milliseconds;
  const std::uint64_t self = CurrentThreadKey();

  std::vector<pollfd> fds;
  fds.reserve(objects.size());
  bool deadlinePassed = false;
  for (;;) {
    fds.clear();
    {
      std::lock_guard lock(DispatcherLock());
      if (auto result = waitAll ? TryAll(objects, self, fds) : TryAny(objects, self, fds)) return *result;
    }
    if (deadlinePassed) return WAIT_TIMEOUT;
    const int ready = clock.Poll(fds, deadline);
    // Poll failures are reported from errno. A zero count means the deadline came with no
    // descriptor ready.
    if (ready < 0) {
      SetResourceError(errno);
      return WAIT_FAILED;
    }
    if (ready == 0) return WAIT_TIMEOUT;
    // A descriptor was ready but another waiter may take the object first:
    // past the deadline, one more check and then the timeout.
    deadlinePassed = deadline && clock.TickMs() >= *deadline;
  }
}

}  // namespace
}  // namespace zk::sync

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
  return zk::sync::Wait(std::span<const HANDLE>(&handle, 1), false, milliseconds);
}

DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds) {
  if (handles == nullptr && count != 0) return zk::sync::Fail(ERROR_INVALID_PARAMETER);
  return zk::sync::Wait(std::span<const HANDLE>(handles, count), waitAll != FALSE, milliseconds);
}

DWORD WaitForMultipleObjects(std::span<const HANDLE> handles, BOOL waitAll, DWORD milliseconds) {
  return zk::sync::Wait(handles, waitAll != FALSE, milliseconds);
}
