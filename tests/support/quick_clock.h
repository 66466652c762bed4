// A clock for end-to-end tests whose peers answer in real time: waits on
// descriptors are real, but every Sleep moves the time at once by its full
// length and lasts at most a millisecond of real time, so a loop that polls
// between sleeps still gives its peer a moment to answer.
#pragma once

#include "platform/clock/clock.h"

#include <atomic>
#include <cstdint>

namespace zk::test {

class QuickClock final : public Clock {
 public:
  std::uint64_t TickMs() override { return real_.TickMs() + skipped_.load(); }
  std::int64_t WallMs() override { return real_.WallMs() + static_cast<std::int64_t>(skipped_.load()); }
  void Sleep(std::uint32_t ms) override {
    real_.Sleep(ms < kRealSleepMs ? ms : kRealSleepMs);
    if (ms > kRealSleepMs) skipped_ += ms - kRealSleepMs;
  }
  int Poll(std::span<pollfd> fds, std::optional<std::uint64_t> deadline) override {
    if (!deadline) return real_.Poll(fds, std::nullopt);
    const std::uint64_t now = TickMs();
    const std::uint64_t realNow = real_.TickMs();
    return real_.Poll(fds, *deadline > now ? realNow + (*deadline - now) : realNow);
  }

 private:
  static constexpr std::uint32_t kRealSleepMs = 1;
  SystemClock real_;
  std::atomic<std::uint64_t> skipped_{0};
};

}  // namespace zk::test
