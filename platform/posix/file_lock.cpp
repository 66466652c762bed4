#include "platform/posix/file_lock.h"

#include "platform/clock/clock.h"

#include <sys/file.h>

#include <cerrno>

namespace zk::posix {

bool LockExclusive(int fd) {
  Clock& clock = CurrentClock();
  const std::uint64_t deadline = clock.TickMs() + kFileLockWaitMs;
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK || clock.TickMs() >= deadline) return false;
    clock.Sleep(kFileLockRetryMs);
  }
  return true;
}

}  // namespace zk::posix
