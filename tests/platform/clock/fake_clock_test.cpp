/*
 * Checks that FakeClock time moves only through Advance and Sleep, while its Poll tests real
 * descriptor readiness against deadlines counted in fake ticks. Fd wraps an eventfd that a test
 * makes readable with Signal. Threads blocked in Poll park until Advance reaches their deadline or
 * a descriptor is ready. AwaitBlockedWaits lets a test wait for a given number of parked waits
 * before it advances, and ParkedOn reports which descriptors those waits watch.
 */
#include "platform/clock/fake_clock.h"

#include <gtest/gtest.h>

#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace zk {
namespace {

// Owns one eventfd. Copying is deleted so the descriptor is closed only once.
class Fd {
 public:
  Fd() : fd_(::eventfd(0, EFD_CLOEXEC)) {}
  ~Fd() { ::close(fd_); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  void Signal() const {
    const std::uint64_t one = 1;
    ASSERT_EQ(::write(fd_, &one, sizeof one), static_cast<ssize_t>(sizeof one));
  }
  pollfd Entry() const { return pollfd{fd_, POLLIN, 0}; }

 private:
  int fd_;
};

TEST(FakeClockTest, TimeMovesOnlyByAdvanceAndSleep) {
  // Tick 100 and wall time 1'000'000. After Advance(40) and an hour's Sleep, the tick is
  // 100+40+3'600'000 and the wall time is 1'000'000+40+3'600'000.
  FakeClock clock(100, 1'000'000);
  EXPECT_EQ(clock.TickMs(), 100u);
  clock.Advance(40);
  const auto realStart = std::chrono::steady_clock::now();
  clock.Sleep(3'600'000);
  // An hour of fake sleep ends well inside 10 real seconds.
  EXPECT_LT(std::chrono::steady_clock::now() - realStart, std::chrono::seconds(10));
  EXPECT_EQ(clock.TickMs(), 3'600'140u);
  EXPECT_EQ(clock.WallMs(), 4'600'040);
}

TEST(FakeClockTest, PollChecksReadinessBeforeTheDeadline) {
  FakeClock clock;
  Fd fd;
  fd.Signal();
  pollfd entry = fd.Entry();
  // The deadline is already past, yet the ready descriptor is still reported, because readiness is
  // checked first.
  EXPECT_EQ(clock.Poll({&entry, 1}, clock.TickMs() - 1), 1);
  Fd idle;
  entry = idle.Entry();
  EXPECT_EQ(clock.Poll({&entry, 1}, clock.TickMs()), 0);
}

TEST(FakeClockTest, ExpireAtOnceMovesTimeToTheDeadline) {
  FakeClock clock;
  // An idle Poll jumps the tick straight to its deadline and returns 0 instead of parking.
  clock.ExpireWaitsAtOnce(true);
  Fd idle;
  pollfd entry = idle.Entry();
  const std::uint64_t deadline = clock.TickMs() + 600'000;
  EXPECT_EQ(clock.Poll({&entry, 1}, deadline), 0);
  EXPECT_EQ(clock.TickMs(), deadline);
}

TEST(FakeClockTest, BlockedPollEndsWhenAnotherThreadAdvancesPastItsDeadline) {
  FakeClock clock;
  Fd idle;
  const std::uint64_t deadline = clock.TickMs() + 5'000;
  // -2 means the waiter has not yet returned from Poll.
  std::atomic<int> result{-2};
  std::atomic<std::uint64_t> tickAtReturn{0};
  std::thread waiter([&] {
    pollfd entry = idle.Entry();
    result = clock.Poll({&entry, 1}, deadline);
    tickAtReturn = clock.TickMs();
  });
  // Waits until the waiter is parked, so the Advance below happens while it blocks.
  ASSERT_TRUE(clock.AwaitBlockedWaits(1));
  clock.Advance(4'999);
  // Short of the deadline: the waiter stays parked.
  ASSERT_TRUE(clock.AwaitBlockedWaits(1));
  EXPECT_EQ(result.load(), -2);
  // This last tick reaches the deadline of 5'000, which releases the waiter with 0.
  clock.Advance(1);
  waiter.join();
  EXPECT_EQ(result.load(), 0);
  EXPECT_GE(tickAtReturn.load(), deadline);
}

TEST(FakeClockTest, BlockedPollEndsWhenItsDescriptorBecomesReady) {
  FakeClock clock;
  Fd fd;
  std::atomic<int> result{-2};
  pollfd entry = fd.Entry();
  std::thread waiter([&] { result = clock.Poll({&entry, 1}, std::nullopt); });
  ASSERT_TRUE(clock.AwaitBlockedWaits(1));
  clock.Advance(1'000'000'000);  // no deadline: time alone never ends it
  // With no deadline, only the descriptor's readiness can end the wait.
  fd.Signal();
  waiter.join();
  EXPECT_EQ(result.load(), 1);
  EXPECT_TRUE(entry.revents & POLLIN);
}

TEST(FakeClockTest, ParkedOnNamesOnlyTheDescriptorsOfAWaitStillParked) {
  FakeClock clock;
  Fd watched, other;
  const int watchedFd = watched.Entry().fd, otherFd = other.Entry().fd;
  // Reports whether any parked wait watches the given descriptor.
  const auto on = [&](int fd) { return clock.ParkedOn([fd](int parked) { return parked == fd; }); };
  EXPECT_FALSE(on(watchedFd));
  const std::uint64_t deadline = clock.TickMs() + 100;
  std::thread waiter([&] {
    pollfd entry = watched.Entry();
    clock.Poll({&entry, 1}, deadline);
  });
  ASSERT_TRUE(clock.AwaitBlockedWaits(1));
  EXPECT_TRUE(on(watchedFd));
  EXPECT_FALSE(on(otherFd));
  // Woken by its deadline, the wait no longer counts, parked or not yet gone.
  clock.Advance(100);
  // The wait stops counting as soon as Advance reaches its deadline, before the thread has even
  // returned.
  EXPECT_FALSE(on(watchedFd));
  waiter.join();
  EXPECT_FALSE(on(watchedFd));
}

}  // namespace
}  // namespace zk
