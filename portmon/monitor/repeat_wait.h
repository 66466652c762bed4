// How the job's steps repeat a command the printer answers with try again:
// after this wait, at most this many times.
#pragma once

#include <cstdint>

namespace zk::portmon {

inline constexpr std::uint32_t kRepeatWaitMs = 100;
// A positive result is repeated at most this many times (60 s at 100 ms);
// only a job start waits longer, for a printer busy with another job
// (usb_commands.h), as long as its job waits.
inline constexpr unsigned kMaxPositiveRepeats = 600;

}  // namespace zk::portmon
