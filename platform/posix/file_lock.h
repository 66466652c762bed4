// Exclusive locks taken with a bound on the wait, so that a process stopped
// while holding one cannot hang every other writer.
#pragma once

#include <cstdint>

namespace zk::posix {

// How long a writer waits for another process's file lock before giving up.
inline constexpr std::uint32_t kFileLockWaitMs = 10000;
// The pause between two tries.
inline constexpr std::uint32_t kFileLockRetryMs = 2;

// Locks `fd` exclusively, trying without blocking and pausing through the
// current clock between tries for at most kFileLockWaitMs. False with errno
// set when it fails (EWOULDBLOCK when the time ran out).
bool LockExclusive(int fd);
// The same for a shared lock, which readers take against the writers.
bool LockShared(int fd);
// The same with a wait of at most `waitMs` (0: one try).
bool LockExclusive(int fd, std::uint32_t waitMs);
bool LockShared(int fd, std::uint32_t waitMs);

// A write lock on the first byte of a file open for writing (a POSIX lock of
// the open file, so it needs write access: only those who may write the file
// can hold it, however many may read it). Waited for as above; released when
// the open file is closed.
bool LockFirstByte(int fd);

}  // namespace zk::posix
