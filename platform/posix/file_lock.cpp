#include "platform/posix/file_lock.h"

#include "platform/clock/clock.h"

#include <sys/file.h>

#include <cerrno>

namespace zk::posix {

namespace {

bool Lock(int fd, int operation) {
  Clock& clock = CurrentClock();
  const std::uint64_t deadline = clock.TickMs() + kFileLockWaitMs;
  while (::flock(fd, operation | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK || clock.TickMs() >= deadline) return false;
    clock.Sleep(kFileLockRetryMs);
  }
  return true;
}

}  // namespace

bool LockExclusive(int fd) { return Lock(fd, LOCK_EX); }
bool LockShared(int fd) { return Lock(fd, LOCK_SH); }

}  // namespace zk::posix
