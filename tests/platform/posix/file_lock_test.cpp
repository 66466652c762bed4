// The bounded file lock: taken when free, given up after kFileLockWaitMs of
// the current clock while another open file holds it.
#include "platform/posix/file_lock.h"

#include "platform/clock/fake_clock.h"
#include "platform/posix/unique_fd.h"
#include "tests/support/temp_sysroot.h"

#include <fcntl.h>
#include <sys/file.h>

#include <gtest/gtest.h>

#include <cerrno>

namespace zk::posix {
namespace {

class FileLockTest : public zk::test::TempSysrootTest {
 protected:
  UniqueFd OpenLockFile() const {
    return UniqueFd(::open((sysroot_.Path() / "test.lock").c_str(),
                           O_RDWR | O_CREAT | O_CLOEXEC, 0644));
  }
};

TEST_F(FileLockTest, AFreeLockIsTakenWithoutWaiting) {
  FakeClock clock;
  ScopedClock scoped(clock);
  const UniqueFd fd = OpenLockFile();
  ASSERT_TRUE(fd);
  const auto start = clock.TickMs();
  EXPECT_TRUE(LockExclusive(fd.Get()));
  EXPECT_EQ(clock.TickMs(), start);
}

TEST_F(FileLockTest, AHeldLockIsGivenUpAfterTheBound) {
  FakeClock clock;
  ScopedClock scoped(clock);
  // A second open file description: flock conflicts with it as with another
  // process.
  const UniqueFd holder = OpenLockFile();
  const UniqueFd waiter = OpenLockFile();
  ASSERT_TRUE(holder && waiter);
  ASSERT_EQ(::flock(holder.Get(), LOCK_EX | LOCK_NB), 0);

  const auto start = clock.TickMs();
  errno = 0;
  EXPECT_FALSE(LockExclusive(waiter.Get()));
  EXPECT_EQ(errno, EWOULDBLOCK);
  EXPECT_GE(clock.TickMs() - start, kFileLockWaitMs);
  EXPECT_LT(clock.TickMs() - start, kFileLockWaitMs + 2 * kFileLockRetryMs);

  // Released, it is taken again.
  ASSERT_EQ(::flock(holder.Get(), LOCK_UN), 0);
  EXPECT_TRUE(LockExclusive(waiter.Get()));
}

TEST_F(FileLockTest, SharedLocksGoTogetherAndKeepAWriterOutWithinTheBound) {
  FakeClock clock;
  ScopedClock scoped(clock);
  const UniqueFd reader = OpenLockFile();
  const UniqueFd otherReader = OpenLockFile();
  const UniqueFd writer = OpenLockFile();
  ASSERT_TRUE(reader && otherReader && writer);
  const auto start = clock.TickMs();
  EXPECT_TRUE(LockShared(reader.Get()));
  EXPECT_TRUE(LockShared(otherReader.Get()));
  EXPECT_EQ(clock.TickMs(), start);
  EXPECT_FALSE(LockExclusive(writer.Get()));
  EXPECT_GE(clock.TickMs() - start, kFileLockWaitMs);
  ASSERT_EQ(::flock(reader.Get(), LOCK_UN), 0);
  ASSERT_EQ(::flock(otherReader.Get(), LOCK_UN), 0);
  EXPECT_TRUE(LockExclusive(writer.Get()));
  // And a held writer keeps a reader out the same way.
  const auto second = clock.TickMs();
  EXPECT_FALSE(LockShared(reader.Get()));
  EXPECT_GE(clock.TickMs() - second, kFileLockWaitMs);
}

}  // namespace
}  // namespace zk::posix
