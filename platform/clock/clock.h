// The process's one source of time and of waiting. Every wait of seconds in
// the suite goes through CurrentClock(), so a test swaps in a FakeClock and
// never sleeps for real.
#pragma once

#include <poll.h>

#include <cstdint>
#include <optional>
#include <span>

namespace zk {

class Clock {
 public:
  Clock() = default;
  Clock(const Clock&) = delete;
  Clock& operator=(const Clock&) = delete;
  virtual ~Clock() = default;

  // Monotonic milliseconds from an arbitrary origin (as GetTickCount64).
  virtual std::uint64_t TickMs() = 0;
  // Wall-clock time in Unix milliseconds, for timestamps only.
  virtual std::int64_t WallMs() = 0;
  virtual void Sleep(std::uint32_t ms) = 0;

  // poll(2) on `fds` (POLLIN etc. as the caller sets them) until one is ready
  // or TickMs() reaches `deadline` (nullopt: no deadline). Readiness is always
  // checked once, even with a deadline already past. Returns the number of
  // ready entries (revents filled), 0 once the deadline has passed with none
  // ready, -1 with errno on failure.
  virtual int Poll(std::span<pollfd> fds, std::optional<std::uint64_t> deadline) = 0;
};

// The real time: CLOCK_BOOTTIME ticks (milliseconds since boot, counting
// suspend, like the system tick), CLOCK_REALTIME wall time, real sleeps.
class SystemClock final : public Clock {
 public:
  std::uint64_t TickMs() override;
  std::int64_t WallMs() override;
  void Sleep(std::uint32_t ms) override;
  int Poll(std::span<pollfd> fds, std::optional<std::uint64_t> deadline) override;
};

// The process-wide clock: a SystemClock unless a ScopedClock replaced it.
Clock& CurrentClock();

// Makes `clock` the current clock until the guard ends, then restores the
// previous one. The clock and the guard must outlive every thread that may
// still read the time or wait through them.
class ScopedClock {
 public:
  explicit ScopedClock(Clock& clock);
  ~ScopedClock();
  ScopedClock(const ScopedClock&) = delete;
  ScopedClock& operator=(const ScopedClock&) = delete;

 private:
  Clock* previous_;
};

}  // namespace zk
