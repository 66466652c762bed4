// A FIFO where a file belongs, and a bound on code that reads or writes it:
// opening a FIFO waits for its other end, so a test that checks that the
// code does not wait must not hang when it does.
#pragma once

#include "platform/posix/unique_fd.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <future>

namespace zk::test {

// How long a read that should end at once may take before it counts as
// waiting for ever.
inline constexpr std::chrono::seconds kFifoReadBound{20};

inline bool MakeFifo(const std::filesystem::path& host) { return ::mkfifo(host.c_str(), 0600) == 0; }

inline bool IsFifo(const std::filesystem::path& host) {
  struct stat info {};
  return ::stat(host.c_str(), &info) == 0 && S_ISFIFO(info.st_mode);
}

// Runs `work` on a thread of its own and answers whether it ended by
// itself. When it did not, writers open and close the FIFO until it ends,
// which lets each reader stuck on it see the end, so the test fails instead
// of hanging.
template <class Work>
bool EndsWithoutAWriter(const std::filesystem::path& fifo, Work work) {
  auto done = std::async(std::launch::async, work);
  if (done.wait_for(kFifoReadBound) == std::future_status::ready) return true;
  do {
    const posix::UniqueFd writer(::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
  } while (done.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready);
  return false;
}

// The same for code that writes the FIFO: when it did not end by itself, a
// reader holds the FIFO open and drains it until it ends, which lets each
// writer stuck on it go on (none meets a FIFO without a reader meanwhile).
template <class Work>
bool EndsWithoutAReader(const std::filesystem::path& fifo, Work work) {
  auto done = std::async(std::launch::async, work);
  if (done.wait_for(kFifoReadBound) == std::future_status::ready) return true;
  const posix::UniqueFd reader(::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  char drained[4096];
  do {
    while (reader && ::read(reader.Get(), drained, sizeof drained) > 0) {
    }
  } while (done.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready);
  return false;
}

}  // namespace zk::test
