/*
 * Checks the wait calls: argument limits, invalid handles, which objects a wait-any or wait-all
 * acquires, abandoned mutexes, wakeups from other threads, waits that outlive the close of their
 * handle, and timeouts. Timeouts are checked on both the FakeClock and the system clock.
 * AwaitBlockedWaits lets a case act only once its waiter is blocked, and Advance or
 * ExpireWaitsAtOnce move the fake time without real delay.
 */
#include "platform/clock/clock.h"
#include "platform/clock/fake_clock.h"
#include "platform/sync/event.h"
#include "platform/sync/mutex.h"
#include "platform/sync/thread.h"
#include "platform/sync/wait.h"
#include "platform/win32/errors.h"
#include "platform/win32/last_error.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

namespace zk {
namespace {

// Builds `count` events that share one reset mode and initial state; the reserve means the vector
// is not reallocated while it is being filled.
std::vector<Event> MakeEvents(std::size_t count, ResetMode mode, bool set) {
  std::vector<Event> events;
  events.reserve(count);
  for (std::size_t i = 0; i < count; ++i) events.emplace_back(mode, set);
  return events;
}

// The handles are borrowed, so the events must outlive the returned vector.
std::vector<HANDLE> HandlesOf(const std::vector<Event>& events) {
  std::vector<HANDLE> handles;
  for (const Event& e : events) handles.push_back(e.Handle());
  return handles;
}

TEST(WaitTest, CountIsLimitedAsWin32LimitsIt) {
  // One event more than the limit, so the oversized count below still points at valid handles.
  const auto events = MakeEvents(MAXIMUM_WAIT_OBJECTS + 1, ResetMode::Manual, true);
  const auto handles = HandlesOf(events);
  for (BOOL waitAll : {FALSE, TRUE}) {
    SCOPED_TRACE(waitAll);
    // All the events are set, so a wait at the limit returns the lowest index, 0.
    EXPECT_EQ(WaitForMultipleObjects(MAXIMUM_WAIT_OBJECTS, handles.data(), waitAll, 0), WAIT_OBJECT_0);
    // Both a count of 0 and MAXIMUM_WAIT_OBJECTS + 1 must be rejected before any handle is looked
    // at.
    for (DWORD count : {DWORD{0}, MAXIMUM_WAIT_OBJECTS + 1}) {
      SetLastError(0);
      EXPECT_EQ(WaitForMultipleObjects(count, handles.data(), waitAll, 0), WAIT_FAILED);
      EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    }
    SetLastError(0);
    EXPECT_EQ(WaitForMultipleObjects(1, nullptr, waitAll, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  }
}

TEST(WaitTest, AnInvalidHandleAnywhereFailsTheWholeWait) {
  Event set(ResetMode::Auto, true);
  HANDLE closed = CreateEventW(TRUE, TRUE);
  CloseHandle(closed);
  for (HANDLE bad : {HANDLE{nullptr}, closed, INVALID_HANDLE_VALUE}) {
    const HANDLE handles[] = {set.Handle(), bad};
    SetLastError(0);
    EXPECT_EQ(WaitForMultipleObjects(2, handles, FALSE, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  }
  EXPECT_EQ(set.Wait(0), WAIT_OBJECT_0);  // nothing was acquired
}

// Events 1 and 3 are set and the mutex at index 4 is free; each wait-any takes only the lowest
// ready object, so the results go 1, then 3, then 4.
TEST(WaitTest, WaitAnyTakesOnlyTheLowestSignalledObject) {
  auto events = MakeEvents(4, ResetMode::Auto, false);
  events[1].Set();
  events[3].Set();
  Mutex mutex;
  auto handles = HandlesOf(events);
  handles.push_back(mutex.Handle());

  EXPECT_EQ(WaitForMultipleObjects(handles, FALSE, 0), WAIT_OBJECT_0 + 1);
  EXPECT_EQ(WaitForMultipleObjects(handles, FALSE, 0), WAIT_OBJECT_0 + 3);
  // Only then the free mutex: it was not taken by the earlier waits.
  EXPECT_EQ(WaitForMultipleObjects(handles, FALSE, 0), WAIT_OBJECT_0 + 4);
  EXPECT_TRUE(mutex.Release());
  // The second Release fails, showing the mutex was acquired exactly once.
  EXPECT_FALSE(mutex.Release());
}

TEST(WaitTest, WaitAnyAllowsTheSameObjectTwiceButWaitAllDoesNot) {
  Event event(ResetMode::Manual, true);
  // The alias is a duplicate of the same object, so it is the object, not the handle value, that
  // counts as repeated for wait-all.
  UniqueHandle alias(sync::DuplicateObjectHandle(event.Handle()));
  const HANDLE handles[] = {event.Handle(), alias.Get()};
  EXPECT_EQ(WaitForMultipleObjects(2, handles, FALSE, 0), WAIT_OBJECT_0);
  SetLastError(0);
  EXPECT_EQ(WaitForMultipleObjects(2, handles, TRUE, 0), WAIT_FAILED);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(WaitTest, WaitAllTakesNothingUntilEverythingIsSignalled) {
  FakeClock clock;
  ScopedClock use(clock);
  Event first(ResetMode::Auto, true);
  Event second(ResetMode::Auto);
  Mutex mutex;
  const HANDLE handles[] = {first.Handle(), mutex.Handle(), second.Handle()};

  EXPECT_EQ(WaitForMultipleObjects(3, handles, TRUE, 0), WAIT_TIMEOUT);
  Thread waiter([&] {
    const DWORD result = WaitForMultipleObjects(3, handles, TRUE, INFINITE);
    // The waiter acquires the mutex with the others and releases it, returning WAIT_FAILED if the
    // release fails.
    return mutex.Release() ? result : WAIT_FAILED;
  });
  ASSERT_TRUE(clock.AwaitBlockedWaits(1));
  // The blocked wait-all holds neither the set event nor the free mutex.
  EXPECT_EQ(first.Wait(0), WAIT_OBJECT_0);
  EXPECT_EQ(mutex.Wait(0), WAIT_OBJECT_0);
  // `first` was consumed and the mutex taken just above, so both events are set again while the
  // mutex stays held by this thread.
  first.Set();
  second.Set();
  EXPECT_EQ(waiter.Wait(0), WAIT_TIMEOUT);  // the mutex is still ours
  ASSERT_TRUE(mutex.Release());

  waiter.Wait();
  EXPECT_EQ(waiter.ExitCode(), WAIT_OBJECT_0);
  // The waiter's wait-all consumed both auto-reset events.
  EXPECT_EQ(first.Wait(0), WAIT_TIMEOUT);
  EXPECT_EQ(second.Wait(0), WAIT_TIMEOUT);
}

TEST(WaitTest, WaitAllReportsTheLowestAbandonedMutex) {
  Mutex kept;
  Mutex lost;
  Event set(ResetMode::Manual, true);
  Thread owner([&] { return lost.Wait(); });
  owner.Wait();
  const HANDLE handles[] = {set.Handle(), kept.Handle(), lost.Handle()};
  // `set` and `kept` are ready and `lost` was abandoned by its ending owner, so the result names
  // index 2; the wait-all took both mutexes, so both releases succeed.
  EXPECT_EQ(WaitForMultipleObjects(3, handles, TRUE, 0), WAIT_ABANDONED_0 + 2);
  EXPECT_TRUE(kept.Release());
  EXPECT_TRUE(lost.Release());
}

TEST(WaitTest, WakesWhenAnotherThreadSignals) {
  FakeClock clock;
  ScopedClock use(clock);
  auto events = MakeEvents(3, ResetMode::Auto, false);
  const auto handles = HandlesOf(events);
  Thread waiter([&] { return WaitForMultipleObjects(handles, FALSE, INFINITE); });
  ASSERT_TRUE(clock.AwaitBlockedWaits(1));
  // The signal comes from another thread while the wait-any is blocked; the SetEvent result
  // becomes the signaller's exit code.
  Thread signaller([&] { return DWORD(SetEvent(handles[2])); });
  waiter.Wait();
  EXPECT_EQ(waiter.ExitCode(), WAIT_OBJECT_0 + 2);
  // The auto-reset event was consumed by the waiter.
  EXPECT_EQ(events[2].Wait(0), WAIT_TIMEOUT);
}

// No FakeClock is used, so `ready` only shows the waiter has started; if `go` is set before the
// wait begins, the auto event stays set until consumed, so the result is WAIT_OBJECT_0 either way.
TEST(WaitTest, WakesOnTheSystemClockToo) {
  Event ready(ResetMode::Manual);
  Event go(ResetMode::Auto);
  Thread waiter([&] {
    ready.Set();
    return go.Wait(INFINITE);
  });
  ASSERT_EQ(ready.Wait(), WAIT_OBJECT_0);
  go.Set();
  waiter.Wait();
  EXPECT_EQ(waiter.ExitCode(), WAIT_OBJECT_0);
}

TEST(WaitTest, WaitOutlivesTheCloseOfItsHandle) {
  FakeClock clock;
  ScopedClock use(clock);
  HANDLE event = CreateEventW(TRUE, FALSE);
  UniqueHandle keep(sync::DuplicateObjectHandle(event));
  // The raw handle value is captured by copy; closing it during the wait must not break the wait,
  // since `keep` holds the object alive and signals it.
  Thread waiter([=] { return WaitForSingleObject(event, INFINITE); });
  ASSERT_TRUE(clock.AwaitBlockedWaits(1));
  ASSERT_EQ(CloseHandle(event), TRUE);
  SetEvent(keep.Get());
  waiter.Wait();
  EXPECT_EQ(waiter.ExitCode(), WAIT_OBJECT_0);
}

TEST(WaitTest, FakeClockTimesOutWhenAnotherThreadAdvancesTime) {
  FakeClock clock;
  ScopedClock use(clock);
  Event never(ResetMode::Manual);
  const std::uint64_t start = clock.TickMs();
  Thread waiter([&] { return never.Wait(30'000); });
  ASSERT_TRUE(clock.AwaitBlockedWaits(1));
  // 29,999 ms is one short of the timeout, so the waiter must still be blocked; the second
  // AwaitBlockedWaits confirms this.
  clock.Advance(29'999);
  ASSERT_TRUE(clock.AwaitBlockedWaits(1));
  EXPECT_EQ(waiter.Wait(0), WAIT_TIMEOUT);
  clock.Advance(1);
  waiter.Wait();
  EXPECT_EQ(waiter.ExitCode(), WAIT_TIMEOUT);
  // The fake clock moved by exactly 29,999 + 1 = 30,000 ms.
  EXPECT_EQ(clock.TickMs(), start + 30'000);
}

TEST(WaitTest, FakeClockCanExpireWaitsAtOnce) {
  FakeClock clock;
  ScopedClock use(clock);
  // With this set, a wait that would time out jumps the fake clock by its full timeout instead of
  // blocking.
  clock.ExpireWaitsAtOnce(true);
  Event never(ResetMode::Manual);
  Event set(ResetMode::Manual, true);
  const std::uint64_t start = clock.TickMs();
  const auto realStart = std::chrono::steady_clock::now();

  EXPECT_EQ(never.Wait(600'000), WAIT_TIMEOUT);
  EXPECT_EQ(clock.TickMs(), start + 600'000);
  // A signalled object wins and leaves the time alone.
  EXPECT_EQ(set.Wait(600'000), WAIT_OBJECT_0);
  EXPECT_EQ(clock.TickMs(), start + 600'000);
  // Both 600,000 ms waits must finish well inside 10 seconds of real time.
  EXPECT_LT(std::chrono::steady_clock::now() - realStart, std::chrono::seconds(10));
}

TEST(WaitTest, SystemClockTimesOut) {
  Event never(ResetMode::Manual);
  Clock& clock = CurrentClock();
  const std::uint64_t start = clock.TickMs();
  EXPECT_EQ(never.Wait(0), WAIT_TIMEOUT);
  EXPECT_EQ(never.Wait(5), WAIT_TIMEOUT);
  // The 5 ms wait used real time, so the system tick advanced by at least 5.
  EXPECT_GE(clock.TickMs(), start + 5);
}

}  // namespace
}  // namespace zk
