#include "platform/posix/file_lock.h"

#include "platform/clock/clock.h"

#include <sys/file.h>

#include <cerrno>

namespace zk::posix {

namespace {

bool Lock(int fd, int operation, std::uint32_t waitMs) {
  Clock& clock = CurrentClock();
  const std::uint64_t deadline = clock.TickMs() + waitMs;
  while (::flock(fd, operation | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK || clock.TickMs() >= deadline) return false;
    clock.Sleep(kFileLockRetryMs);
  }
  return true;
}

}  // namespace

bool LockExclusive(int fd) { return Lock(fd, LOCK_EX, kFileLockWaitMs); }
bool LockShared(int fd) { return Lock(fd, LOCK_SH, kFileLockWaitMs); }
bool LockExclusive(int fd, std::uint32_t waitMs) { return Lock(fd, LOCK_EX, waitMs); }
bool LockShared(int fd, std::uint32_t waitMs) { return Lock(fd, LOCK_SH, waitMs); }

}  // namespace zk::posix
