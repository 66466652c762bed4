/*
 * Checks that the Win32-style time calls read the clock installed by the innermost ScopedClock and
 * fall back once that scope ends. It also checks that SystemClock gives real ticks and wall time,
 * and that its Poll returns the count of ready descriptors or 0 at the deadline.
 */
#include "platform/clock/clock.h"
#include "platform/clock/fake_clock.h"
#include "platform/clock/win32_time.h"

#include <gtest/gtest.h>

#include <sys/eventfd.h>
#include <unistd.h>

#include <chrono>

namespace zk {
namespace {

// Sleep under the inner scope moves only the inner clock, from 9'000 to 9'250. Leaving that scope
// shows the outer clock, still at 5'000.
TEST(ClockTest, Win32CallsFollowTheScopedClockAndRestoreIt) {
  FakeClock outer(5'000);
  FakeClock inner(9'000);
  {
    ScopedClock useOuter(outer);
    EXPECT_EQ(GetTickCount64(), 5'000u);
    {
      ScopedClock useInner(inner);
      Sleep(250);
      EXPECT_EQ(GetTickCount64(), 9'250u);
      EXPECT_EQ(&CurrentClock(), &inner);
    }
    EXPECT_EQ(GetTickCount64(), 5'000u);
    EXPECT_EQ(inner.TickMs(), 9'250u);
  }
  // After both scopes end, neither fake clock is current.
  EXPECT_NE(&CurrentClock(), &outer);
  EXPECT_NE(&CurrentClock(), &inner);
}

TEST(ClockTest, GetTickCountWrapsAt32Bits) {
  // Starting 5 below 2^32 and advancing 10 gives 0x1'0000'0004. GetTickCount keeps the low 32
  // bits, which is 4.
  FakeClock clock(0xFFFF'FFFFull - 5);
  ScopedClock use(clock);
  clock.Advance(10);
  EXPECT_EQ(GetTickCount(), 4u);
  EXPECT_EQ(GetTickCount64(), 0x1'0000'0004ull);
}

TEST(SystemClockTest, TicksAndWallTimeAreReal) {
  SystemClock clock;
  const std::uint64_t first = clock.TickMs();
  EXPECT_GE(clock.TickMs(), first);
  const auto wall = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::system_clock::now().time_since_epoch())
                        .count();
  // Wall time must be within 5 seconds of the system clock.
  EXPECT_NEAR(static_cast<double>(clock.WallMs()), static_cast<double>(wall), 5'000.0);
}

TEST(SystemClockTest, PollReportsReadyOrTheDeadline) {
  SystemClock clock;
  const int fd = ::eventfd(0, EFD_CLOEXEC);
  ASSERT_GE(fd, 0);
  pollfd entry{fd, POLLIN, 0};

  // A deadline already past still checks readiness once, without blocking.
  EXPECT_EQ(clock.Poll({&entry, 1}, clock.TickMs()), 0);

  const std::uint64_t deadline = clock.TickMs() + 5;
  // The eventfd has no data, so Poll returns 0, and only once the tick has reached the deadline.
  EXPECT_EQ(clock.Poll({&entry, 1}, deadline), 0);
  EXPECT_GE(clock.TickMs(), deadline);

  const std::uint64_t one = 1;
  // Writing 1 makes the eventfd readable. With a nullopt deadline, Poll waits for readiness alone.
  ASSERT_EQ(::write(fd, &one, sizeof one), static_cast<ssize_t>(sizeof one));
  entry.revents = 0;
  EXPECT_EQ(clock.Poll({&entry, 1}, std::nullopt), 1);
  EXPECT_TRUE(entry.revents & POLLIN);
  // revents is reset before each poll so a bit left from the last call is not mistaken for a new
  // one.
  entry.revents = 0;
  EXPECT_EQ(clock.Poll({&entry, 1}, clock.TickMs()), 1);
  ::close(fd);
}

}  // namespace
}  // namespace zk
