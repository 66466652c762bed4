// What became of a print job after its document ended, learnt as a Windows
// application learns it: the job is watched through the spooler (GetJobW)
// until its monitor reported it sent, it was deleted, or it went in error.
#pragma once

#include <cstdint>
#include <string>

#include "platform/win32/types.h"

namespace zk::cardapp {

enum class JobFate {
  kPrinted,  // its monitor reported it sent to the printer
  kDeleted,  // deleted by a user or by its monitor (a question answered Cancel)
  kError,    // it could not be printed: it waits in error in the queue
  kWaiting,  // still queued or printing when the watch ended
};

// Between two looks at the job.
inline constexpr std::uint32_t kJobWatchIntervalMs = 250;
// The longest a job is watched: a card whose question waits for the user
// takes long, one that never ends is not waited for.
inline constexpr std::uint64_t kJobWatchLimitMs = 60ull * 60 * 1000;

// Watches the job, on the injectable clock, until its fate is known or the
// watch limit passes. While no job thread of this process has the job (the
// spooler runs in this process), nothing more becomes of it: its fate is
// then what it is.
JobFate AwaitJobFate(const std::u16string& printer, DWORD job);

// "printed", "deleted", "in error", "still waiting".
const char* FateWords(JobFate fate);

}  // namespace zk::cardapp
