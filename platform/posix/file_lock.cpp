/*
 * Takes flock and open-file-description locks without blocking in the kernel. Each try is
 * nonblocking, and a held lock is retried every kFileLockRetryMs on the current clock until the
 * deadline.
 */
#include "platform/posix/file_lock.h"

#include "platform/clock/clock.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>

namespace zk::posix {

namespace {

// Tries `take` until it succeeds, fails otherwise than by a held lock, or
// the wait of `waitMs` runs out (EWOULDBLOCK).
template <typename Take>
bool Await(std::uint32_t waitMs, Take take) {
  Clock& clock = CurrentClock();
  const std::uint64_t deadline = clock.TickMs() + waitMs;
  // A lock held elsewhere shows as EWOULDBLOCK or EACCES, EINTR retries at once, and any other
  // errno ends the wait. With waitMs 0 the deadline is now, so one failed try returns EWOULDBLOCK.
  while (!take()) {
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK && errno != EACCES) return false;
    if (clock.TickMs() >= deadline) {
      errno = EWOULDBLOCK;
      return false;
    }
    clock.Sleep(kFileLockRetryMs);
  }
  return true;
}

bool Lock(int fd, int operation, std::uint32_t waitMs) {
  return Await(waitMs, [&] { return ::flock(fd, operation | LOCK_NB) == 0; });
}

}  // namespace

bool LockExclusive(int fd) { return Lock(fd, LOCK_EX, kFileLockWaitMs); }
bool LockShared(int fd) { return Lock(fd, LOCK_SH, kFileLockWaitMs); }
bool LockExclusive(int fd, std::uint32_t waitMs) { return Lock(fd, LOCK_EX, waitMs); }
bool LockShared(int fd, std::uint32_t waitMs) { return Lock(fd, LOCK_SH, waitMs); }

bool LockFirstByte(int fd) {
  return Await(kFileLockWaitMs, [&] {
    // An open-file-description lock ends when that description closes, and F_WRLCK needs the
    // descriptor open for writing.
    struct flock range {};
    range.l_type = F_WRLCK;
    range.l_whence = SEEK_SET;
    range.l_start = 0;
    range.l_len = 1;
    return ::fcntl(fd, F_OFD_SETLK, &range) == 0;
  });
}

}  // namespace zk::posix
