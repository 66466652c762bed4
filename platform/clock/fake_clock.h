// A clock for tests: time moves only when a test calls Advance() or when code
// sleeps (a Sleep moves the time at once and returns).
//
// Waits (Poll, and through it every Win32-style wait) follow one rule:
// - readiness is checked first; a ready descriptor wins whatever the time;
// - a wait whose deadline is already reached returns "timed out" at once;
// - otherwise the waiter blocks until a descriptor becomes ready or the fake
//   time, moved by another thread through Advance()/Sleep(), reaches its
//   deadline. Waits without a deadline block until a descriptor is ready;
// - with ExpireWaitsAtOnce(true) a wait that finds nothing ready and has a
//   deadline moves the fake time to that deadline and times out at once, so
//   single-threaded code under test sees its timeouts without a helper thread.
// AwaitBlockedWaits() lets a test hold off until its waiters are parked, so
// it can then signal or advance with the order fixed by events, not by luck.
#pragma once

#include "platform/clock/clock.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <mutex>
#include <vector>

namespace zk {

class FakeClock final : public Clock {
 public:
  static constexpr std::uint64_t kDefaultStartTick = 1'000'000;
  static constexpr std::int64_t kDefaultStartWallMs = 1'704'067'200'000;  // 2024-01-01T00:00:00Z

  explicit FakeClock(std::uint64_t startTick = kDefaultStartTick,
                     std::int64_t startWallMs = kDefaultStartWallMs);
  ~FakeClock() override;

  std::uint64_t TickMs() override;
  std::int64_t WallMs() override;
  // Moves the time by `ms` (waking waits whose deadline it reaches) and returns.
  void Sleep(std::uint32_t ms) override;
  int Poll(std::span<pollfd> fds, std::optional<std::uint64_t> deadline) override;

  // Moves tick and wall time forward together and wakes the waits whose
  // deadline is reached.
  void Advance(std::uint64_t ms);
  void ExpireWaitsAtOnce(bool atOnce);

  // Blocks until at least `count` waits are parked on this clock and not yet
  // released by the time passing their deadline, for at most `realLimit` of
  // real time (a bound for a broken test, not a delay). Returns whether they
  // were.
  bool AwaitBlockedWaits(std::size_t count,
                         std::chrono::milliseconds realLimit = std::chrono::seconds(30));
  // Whether a wait is parked now on a descriptor for which `which` holds
  // (asked under the clock's lock, so the descriptor is the waiter's own).
  bool ParkedOn(const std::function<bool(int fd)>& which);

 private:
  struct Parked {
    std::span<const pollfd> fds;
    std::optional<std::uint64_t> deadline;
    int wakeFd;
    bool woken;
  };

  void AdvanceLocked(std::uint64_t ms);

  std::mutex mutex_;
  std::condition_variable parkedChanged_;
  std::uint64_t tick_;
  std::int64_t wall_;
  bool expireAtOnce_ = false;
  std::vector<Parked*> parked_;
};

}  // namespace zk
