// The queue at a port: a port carries one document at a time, so the job
// threads of every process of the sysroot take turns at it, in job id order
// across the printers bound to it; ports print side by side. Both locks here
// are open file description locks on files in the sysroot's run folder: a
// waiter blocks in the kernel (no polling), and the kernel drops a lock with
// the process that held it, so a process that dies never keeps a port or a
// job for good.
#pragma once

#include "platform/posix/unique_fd.h"
#include "platform/spooler/job_record.h"

#include <functional>
#include <optional>
#include <string_view>

namespace zk::spooler::detail {

// A job's claim: held by the process that despools the job from before the
// job shows as spooled until it has ended at its port. A queued job nobody
// claims has lost its process.
class JobClaim {
 public:
  // None when the job is claimed already or the claims file cannot be had.
  static std::optional<JobClaim> Take(DWORD jobId);
  // Whether anyone holds the job's claim, this process included.
  static bool Held(DWORD jobId);
  // Blocks until nobody holds the job's claim.
  static void AwaitRelease(DWORD jobId);

  void Release() { fd_.Reset(); }

 private:
  explicit JobClaim(posix::UniqueFd fd) : fd_(std::move(fd)) {}
  posix::UniqueFd fd_;
};

// The port held for one job; free again when it goes.
class PortTurn {
 public:
  explicit PortTurn(posix::UniqueFd fd) : fd_(std::move(fd)) {}

 private:
  posix::UniqueFd fd_;
};

// The job as its readers see it: one that waits or prints at a port of an
// installed monitor but whose process is gone is put in error on the way,
// as nothing would ever print it. While a job thread holds the port the job
// reads as it stands; that thread settles it.
JobRecord Settled(const JobRecord& job);

// Blocks until it is the claimed job's turn at `port`: the port is free and
// no earlier job of a printer on it is waiting or printing. Earlier jobs
// whose process is gone are put in error on the way, as nothing would ever
// print them. `beforeWait` runs each time the job is about to block. None
// when the job is no longer waiting (deleted meanwhile), or when the port's
// lock cannot be had: then the job is put in error.
std::optional<PortTurn> AwaitTurn(const JobRecord& job, std::u16string_view port,
                                  const std::function<void(DWORD jobId)>& beforeWait);

}  // namespace zk::spooler::detail
