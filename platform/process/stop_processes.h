// Ending processes of the machine: asked first, killed when they do not
// end in time.
#pragma once

#include "platform/process/process_identity.h"

#include <cstdint>
#include <span>

namespace zk::process {

// The pause between two looks at processes asked to stop.
inline constexpr std::uint32_t kStopPollMs = 10;

// Asks each process still running to stop (SIGTERM) and waits, on the
// current clock, until every one has ended; those still running after
// `limitMs` are killed (SIGKILL). Answers how many were running.
int StopProcesses(std::span<const ProcessIdentity> processes, std::uint64_t limitMs);

}  // namespace zk::process
