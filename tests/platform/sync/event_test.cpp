/*
 * Checks the emulated Win32 events through the raw calls (CreateEventW, SetEvent, ResetEvent,
 * WaitForSingleObject) and through the Event wrapper. It covers initial state, manual versus auto
 * reset, refusal of non-event handles and the sharing of named events. The threaded cases install
 * a FakeClock through ScopedClock so that AwaitBlockedWaits can confirm every waiter is blocked
 * before Set is called. Without that step a thread could reach Wait after Set and the test would
 * measure a race instead.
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

#include <atomic>
#include <vector>

namespace zk {
namespace {

TEST(EventTest, InitialStateAndResetModes) {
  struct Case {
    BOOL manual, initial;
    DWORD first, second;  // two waits of 0 ms in a row
  };
  // Each row is traced through both zero-timeout waits: an auto-reset event created set passes the
  // first wait, which consumes the signal, so the second wait times out; a manual-reset event
  // created set passes both.
  const Case cases[] = {
      {TRUE, TRUE, WAIT_OBJECT_0, WAIT_OBJECT_0},
      {TRUE, FALSE, WAIT_TIMEOUT, WAIT_TIMEOUT},
      {FALSE, TRUE, WAIT_OBJECT_0, WAIT_TIMEOUT},
      {FALSE, FALSE, WAIT_TIMEOUT, WAIT_TIMEOUT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "manual " << c.manual << " initial " << c.initial);
    UniqueHandle event(CreateEventW(c.manual, c.initial));
    ASSERT_TRUE(event);
    EXPECT_EQ(WaitForSingleObject(event.Get(), 0), c.first);
    EXPECT_EQ(WaitForSingleObject(event.Get(), 0), c.second);
    EXPECT_EQ(SetEvent(event.Get()), TRUE);
    EXPECT_EQ(SetEvent(event.Get()), TRUE);  // setting twice still releases one auto-reset wait
    EXPECT_EQ(WaitForSingleObject(event.Get(), 0), WAIT_OBJECT_0);
    // After the two Sets, a manual event is still set here, but an auto event was consumed by the
    // wait just above.
    EXPECT_EQ(WaitForSingleObject(event.Get(), 0), c.manual ? WAIT_OBJECT_0 : WAIT_TIMEOUT);
    EXPECT_EQ(ResetEvent(event.Get()), TRUE);
    EXPECT_EQ(WaitForSingleObject(event.Get(), 0), WAIT_TIMEOUT);
  }
}

TEST(EventTest, ManualResetReleasesEveryWaiterAndStaysSet) {
  FakeClock clock;
  ScopedClock use(clock);
  Event gate(ResetMode::Manual);
  constexpr int kWaiters = 4;
  std::vector<Thread> waiters;
  for (int i = 0; i < kWaiters; ++i) waiters.emplace_back([&] { return gate.Wait(); });
  // Set must come only after all four threads are inside Wait, so the manual event is shown to
  // release waiters that are already blocked.
  ASSERT_TRUE(clock.AwaitBlockedWaits(kWaiters));
  gate.Set();
  for (const Thread& t : waiters) {
    ASSERT_EQ(t.Wait(), WAIT_OBJECT_0);
    EXPECT_EQ(t.ExitCode(), WAIT_OBJECT_0);
  }
  // The manual event stays set after releasing everyone, so a later zero-timeout wait passes too.
  EXPECT_EQ(gate.Wait(0), WAIT_OBJECT_0);
}

TEST(EventTest, AutoResetReleasesOneWaiterPerSet) {
  FakeClock clock;
  ScopedClock use(clock);
  Event turn(ResetMode::Auto);
  Thread first([&] { return turn.Wait(); });
  Thread second([&] { return turn.Wait(); });
  ASSERT_TRUE(clock.AwaitBlockedWaits(2));
  const HANDLE threads[] = {first.Handle(), second.Handle()};

  turn.Set();
  // A wait-any on the two thread handles returns the index of the thread that ended, 0 or 1, so
  // threads[1 - done] is the thread still waiting.
  const DWORD done = WaitForMultipleObjects(2, threads, FALSE, INFINITE);
  ASSERT_LT(done, 2u);
  // The woken waiter consumed the set; the other one is still waiting.
  EXPECT_EQ(turn.Wait(0), WAIT_TIMEOUT);
  EXPECT_EQ(WaitForSingleObject(threads[1 - done], 0), WAIT_TIMEOUT);

  turn.Set();
  // The second Set releases the remaining waiter; waiting for all ends only when both threads have
  // returned.
  EXPECT_EQ(WaitForMultipleObjects(2, threads, TRUE, INFINITE), WAIT_OBJECT_0);
  EXPECT_EQ(first.ExitCode(), WAIT_OBJECT_0);
  EXPECT_EQ(second.ExitCode(), WAIT_OBJECT_0);
  EXPECT_EQ(turn.Wait(0), WAIT_TIMEOUT);
}

TEST(EventTest, EventCallsRefuseOtherObjects) {
  Mutex mutex;
  SetLastError(0);
  // A mutex handle is a valid handle of the wrong kind, and the event calls reject it as invalid.
  EXPECT_EQ(SetEvent(mutex.Handle()), FALSE);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_EQ(ResetEvent(mutex.Handle()), FALSE);
  EXPECT_EQ(mutex.Wait(0), WAIT_OBJECT_0);  // untouched
}

TEST(EventTest, NamedEventIsOneObjectPerProcess) {
  const char16_t* name = u"Local\\ZkEventTest";
  SetLastError(ERROR_ALREADY_EXISTS);  // a stale value must not survive a fresh create
  UniqueHandle first(CreateEventW(TRUE, FALSE, name));
  ASSERT_TRUE(first);
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);

  UniqueHandle second(CreateEventW(FALSE, TRUE, name));  // arguments ignored for an existing event
  ASSERT_TRUE(second);
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  EXPECT_NE(second.Get(), first.Get());
  // Had the auto-reset, initially set arguments been used, this wait would pass; the timeout shows
  // the first creator's settings are in force.
  EXPECT_EQ(WaitForSingleObject(second.Get(), 0), WAIT_TIMEOUT);
  SetEvent(first.Get());
  EXPECT_EQ(WaitForSingleObject(second.Get(), 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(second.Get(), 0), WAIT_OBJECT_0);  // still manual-reset

  // Names are case-sensitive and a different kind cannot take the name.
  UniqueHandle other(CreateEventW(TRUE, FALSE, u"local\\zkeventtest"));
  // The lower-case spelling creates a separate object, which is why no ERROR_ALREADY_EXISTS is
  // reported.
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  SetLastError(0);
  // A mutex cannot take a name already held by an event; the create call returns null and sets
  // ERROR_INVALID_HANDLE.
  EXPECT_EQ(CreateMutexW(FALSE, name), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);

  // The name goes with the last handle.
  first.Reset();
  second.Reset();
  // Once both handles are closed the name is free again, so this creates a new unsignalled event
  // instead of opening the old, signalled one.
  UniqueHandle fresh(CreateEventW(TRUE, FALSE, name));
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  EXPECT_EQ(WaitForSingleObject(fresh.Get(), 0), WAIT_TIMEOUT);
}

}  // namespace
}  // namespace zk
