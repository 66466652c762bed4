// Counts the poll timer's ticks: every tenth tick is a poll, unless a
// one-second wait runs then.
#pragma once

#include <cstdint>

namespace zk::statmon {

class PollTicker {
  static constexpr std::int16_t kStep = 2;
  static constexpr std::int16_t kPollAt = 20;

 public:
  // Any run of this many ticks holds exactly one at which a poll is due.
  static constexpr int kTicksPerPoll = kPollAt / kStep;

  // Whether this tick polls.
  bool Tick(bool waitRunning) {
    tick_ += kStep;
    if (tick_ < kPollAt) return false;
    tick_ = 0;
    return !waitRunning;
  }

 private:
  std::int16_t tick_ = 0;
};

}  // namespace zk::statmon
