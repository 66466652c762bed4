// The queue at a port: a port carries one document at a time, so the job
// threads of every process of the sysroot take turns at it, in job id order
// across the printers bound to it; ports print side by side.
//
// No lock decides the turn, since any lock another user may take could hold
// the queue: each job reads the jobs' own trusted records (job_files.h). A
// job goes when no earlier job of the port waits and no job of the port
// prints, both with a live claim; it then marks itself printing and looks
// again, stepping back when another job marked itself meanwhile, so that
// two jobs never print at once. A job that waits sleeps until the queue's
// folders change, or a bounded while through the current clock (a claim
// let go by a process that died changes no file). So a printer is held only
// by a job in its queue, which every user sees and root may delete.
#pragma once

#include "platform/posix/unique_fd.h"
#include "platform/spooler/job_record.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

namespace zk::spooler::detail {

// How long a waiting job sleeps at most before it looks at the queue again.
inline constexpr std::uint32_t kTurnRecheckMs = 250;

// A job's claim: a write lock on the job's claim file (run/spooler/<id>.claim,
// mode 0644), held by the process that despools the job from before the job
// has a name until it has ended at its port. Only its owner (and root) can
// take a write lock on it; another user's read lock is never taken for a
// claim. A queued job nobody claims has lost its process.
class JobClaim {
 public:
  // The claim of a new job: its file made under a name of its own, locked
  // before the name shows. None when the name is taken (the id is passed
  // over) or the claims folder cannot be had.
  static std::optional<JobClaim> Make(DWORD jobId);
  // Claims an existing job again (a restart): a new claim file, locked,
  // takes the place of the old one, which a thread ending the job may hold
  // still. None when this process may not.
  static std::optional<JobClaim> Renew(const JobRecord& job);
  // Whether the job's own user (or root) holds its claim, this process
  // included.
  static bool Held(const JobRecord& job);
  // Removes the claim file of a job that leaves the queue, or never came to be.
  static void Remove(DWORD jobId);

  void Release() { fd_.Reset(); }

 private:
  explicit JobClaim(posix::UniqueFd fd) : fd_(std::move(fd)) {}
  posix::UniqueFd fd_;
};

// The port held by a job that marked itself printing.
class PortTurn {};

// The job as its readers see it: one that waits or prints at a port of an
// installed monitor but whose process is gone is put in error on the way,
// as nothing would ever print it.
JobRecord Settled(const JobRecord& job);

// Blocks until it is the claimed job's turn at `port`, then marks it
// printing. Earlier jobs whose process is gone are put in error on the way,
// as nothing would ever print them. `beforeWait` runs each time the job is
// about to wait. None when the job is no longer waiting (deleted
// meanwhile).
std::optional<PortTurn> AwaitTurn(const JobRecord& job, std::u16string_view port,
                                  const std::function<void(DWORD jobId)>& beforeWait);

}  // namespace zk::spooler::detail
