/*
 * Checks the emulated mutex: recursive ownership, release by the owner only, abandonment when an
 * owning thread ends, hand-off to a blocked waiter and mutual exclusion under load. Ownership is
 * per thread, so most checks run a wait on a separate Thread through WaitFromOtherThread. A thread
 * that ends while owning the mutex leaves it abandoned, and the next thread to acquire it sees
 * WAIT_ABANDONED_0 once.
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

#include <thread>
#include <vector>

namespace zk {
namespace {

// The wait runs on a fresh Thread that ends at once, so any ownership it takes is abandoned; its
// exit code is the wait result.
DWORD WaitFromOtherThread(HANDLE handle, DWORD ms) {
  Thread other([=] { return WaitForSingleObject(handle, ms); });
  other.Wait();
  return *other.ExitCode();
}

TEST(MutexTest, OwnershipIsRecursiveAndNeedsEveryRelease) {
  Mutex mutex;
  EXPECT_EQ(mutex.Wait(0), WAIT_OBJECT_0);
  EXPECT_EQ(mutex.Wait(0), WAIT_OBJECT_0);
  EXPECT_TRUE(mutex.Release());
  // The owner took the mutex twice and released it once, so the count is still 1 and another
  // thread cannot take it.
  EXPECT_EQ(WaitFromOtherThread(mutex.Handle(), 0), WAIT_TIMEOUT);
  EXPECT_TRUE(mutex.Release());
  SetLastError(0);
  // The count is now 0, so a third Release fails with ERROR_NOT_OWNER.
  EXPECT_FALSE(mutex.Release());
  EXPECT_EQ(GetLastError(), ERROR_NOT_OWNER);
  // The other thread takes it and ends while owning it.
  EXPECT_EQ(WaitFromOtherThread(mutex.Handle(), 0), WAIT_OBJECT_0);
}

TEST(MutexTest, OnlyTheOwnerReleases) {
  // Passing true makes the constructing thread the initial owner.
  Mutex mutex(true);
  Thread intruder([&]() -> DWORD {
    SetLastError(0);
    return mutex.Release() ? 0 : GetLastError();
  });
  intruder.Wait();
  EXPECT_EQ(intruder.ExitCode(), ERROR_NOT_OWNER);
  EXPECT_EQ(WaitFromOtherThread(mutex.Handle(), 0), WAIT_TIMEOUT);
  EXPECT_TRUE(mutex.Release());
}

TEST(MutexTest, OwnerThatEndsAbandonsToTheNextWaiterWhichThenOwnsIt) {
  Mutex mutex;
  Event idle(ResetMode::Manual);
  Thread owner([&] { return mutex.Wait(); });
  ASSERT_EQ(owner.Wait(), WAIT_OBJECT_0);

  const HANDLE handles[] = {idle.Handle(), mutex.Handle()};
  // `idle` is unsignalled, so only index 1 is ready; the result is WAIT_ABANDONED_0 + 1 and the
  // calling thread now owns the mutex.
  EXPECT_EQ(WaitForMultipleObjects(2, handles, FALSE, 0), WAIT_ABANDONED_0 + 1);
  EXPECT_EQ(WaitFromOtherThread(mutex.Handle(), 0), WAIT_TIMEOUT);
  EXPECT_TRUE(mutex.Release());
  // Abandonment is reported once.
  EXPECT_EQ(mutex.Wait(0), WAIT_OBJECT_0);
  EXPECT_TRUE(mutex.Release());
}

TEST(MutexTest, AnyThreadThatEndsAbandonsWhatItOwns) {
  Mutex mutex;
  // A plain std::thread, not the Thread wrapper, also abandons what it owns when it ends.
  std::thread plain([&] { ASSERT_EQ(mutex.Wait(0), WAIT_OBJECT_0); });
  plain.join();
  EXPECT_EQ(mutex.Wait(0), WAIT_ABANDONED_0);
  EXPECT_TRUE(mutex.Release());
}

TEST(MutexTest, ReleaseHandsTheMutexToABlockedWaiter) {
  FakeClock clock;
  ScopedClock use(clock);
  Mutex mutex(true);
  Thread waiter([&]() -> DWORD {
    const DWORD result = mutex.Wait();
    // The waiter releases what it gets, so the mutex ends free; WAIT_FAILED reports a failed
    // release.
    return mutex.Release() ? result : WAIT_FAILED;
  });
  // Release must happen while the waiter is blocked, so the hand-off path is what gets exercised.
  ASSERT_TRUE(clock.AwaitBlockedWaits(1));
  EXPECT_TRUE(mutex.Release());
  waiter.Wait();
  EXPECT_EQ(waiter.ExitCode(), WAIT_OBJECT_0);
}

TEST(MutexTest, ExcludesAcrossThreads) {
  Mutex mutex;
  int counter = 0;
  constexpr int kThreads = 4;
  constexpr int kRounds = 2'000;
  {
    std::vector<Thread> threads;
    threads.reserve(kThreads);
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&]() -> DWORD {
        for (int i = 0; i < kRounds; ++i) {
          if (mutex.Wait() != WAIT_OBJECT_0) return 1;
          // The read and the write are separate steps so that unsynchronised increments would lose
          // updates; the total must be exactly 4 × 2,000 = 8,000.
          const int seen = counter;
          counter = seen + 1;
          if (!mutex.Release()) return 2;
        }
        return 0;
      });
    }
    for (const Thread& t : threads) {
      t.Wait();
      EXPECT_EQ(t.ExitCode(), 0u);
    }
  }
  EXPECT_EQ(counter, kThreads * kRounds);
}

TEST(MutexTest, NamedMutexInitialisesOnceInTheProcess) {
  const char16_t* name = u"ZkMutexTestOnce";
  // The creator asks for initial ownership, and because the name is new it gets it.
  UniqueHandle first(CreateMutexW(TRUE, name));
  ASSERT_TRUE(first);
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);

  Thread second([&]() -> DWORD {
    UniqueHandle again(CreateMutexW(TRUE, name));
    // 1 reports that the name was not found as existing; the open ignores the request for
    // ownership.
    if (!again || GetLastError() != ERROR_ALREADY_EXISTS) return 1;
    // Opening an existing mutex does not take it.
    return WaitForSingleObject(again.Get(), 0);
  });
  second.Wait();
  EXPECT_EQ(second.ExitCode(), WAIT_TIMEOUT);
  // Releasing the initial ownership leaves the named mutex free before both handles close.
  EXPECT_EQ(ReleaseMutex(first.Get()), TRUE);
}

}  // namespace
}  // namespace zk
