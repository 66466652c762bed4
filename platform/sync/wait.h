// The Win32 waits over events, mutexes and threads.
//
// A wait first checks its objects under the dispatcher lock and, when they
// satisfy it, acquires atomically and returns, whatever the timeout. Else it
// blocks in the current clock's Poll() on the descriptors of the objects
// that are not signalled, rechecking whenever one becomes readable, until
// satisfied or until the clock's tick reaches now + timeout (never for
// INFINITE). Under a FakeClock no finite timeout sleeps for real: the wait
// blocks until an object is signalled or until another thread advances the
// fake time to its deadline, or, with ExpireWaitsAtOnce(true), it moves the
// fake time to its deadline and times out at once (platform/clock/fake_clock.h).
//
// Results: WAIT_OBJECT_0 + i, WAIT_ABANDONED_0 + i (a mutex whose owner ended
// while owning it, now owned by the caller), WAIT_TIMEOUT, or WAIT_FAILED
// with ERROR_INVALID_PARAMETER (no handles, more than MAXIMUM_WAIT_OBJECTS, a
// null array, the same object twice in a wait-all) or ERROR_INVALID_HANDLE
// (a handle that is not an open waitable object, null included).
//
// Wait-any reports the lowest signalled index and acquires only that object.
// Wait-all acquires every object together, only at a moment when all are
// signalled; it reports WAIT_ABANDONED_0 + the lowest abandoned index if any
// mutex among them was abandoned.
#pragma once

#include "platform/sync/handle.h"
#include "platform/win32/types.h"

#include <span>

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);
DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds);
DWORD WaitForMultipleObjects(std::span<const HANDLE> handles, BOOL waitAll, DWORD milliseconds);
