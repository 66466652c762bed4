// A process told apart from a later one that is given the same pid: the pid
// with the process's start time, as the kernel keeps it.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>

namespace zk::process {

struct ProcessIdentity {
  pid_t pid = 0;
  std::uint64_t startTime = 0;  // clock ticks after boot
  friend bool operator==(const ProcessIdentity&, const ProcessIdentity&) = default;
};

// The start time of the process with this pid; nullopt when there is none.
std::optional<std::uint64_t> ProcessStartTime(pid_t pid);

// This process; its start time is 0 when it cannot be read.
ProcessIdentity CurrentProcessIdentity();

// Whether that very process is still running (not ended, not a zombie, its
// pid not taken by another).
bool IsStillRunning(const ProcessIdentity& process);

}  // namespace zk::process
