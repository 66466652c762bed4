// What the spooler's other parts (job control, despooling) need of the jobs.
#pragma once

#include "platform/posix/unique_fd.h"
#include "platform/spooler/job_record.h"
#include "platform/spooler/port_queue.h"

#include <functional>
#include <optional>
#include <vector>

namespace zk::spooler::detail {

// The job's record as stored; none for a job that is gone.
std::optional<JobRecord> FindJob(DWORD jobId);
// Every job's record, by id.
std::vector<JobRecord> AllJobRecords();
// Deletes the job: one still spooling in this process is cancelled (its
// writes fail, its end deletes it), any other loses its files and is kept
// as ended (ended_jobs.h): printed when its monitor had reported it sent,
// else deleted. ERROR_INVALID_PARAMETER for an unknown job,
// ERROR_ACCESS_DENIED for another user's (root may delete any).
DWORD DeleteJob(DWORD jobId);

// The moves of a job through the port side. Each reads the record and writes
// it back under the job's own lock (a lock on its data file, which only its
// user and root can open), which deletions take too, so that a deletion
// from any process either comes first and wins, or comes after. Another
// user's job is never moved.
//
// A job waiting or printing (sent or not: a port may report sent a job it
// never got whole) that could not go to its port stays queued in error. False when it went meanwhile (deleted by its monitor or a user) or
// is in neither state. `whileLocked` runs between the read and the write.
bool MarkJobError(DWORD jobId, const std::function<void(DWORD jobId)>& whileLocked = {});
// A job still spooling whose process is gone (nobody claims it) can never be
// ended: it goes in error. False when it is not spooling.
bool MarkSpoolingJobError(DWORD jobId);
// A job in error waits for its port again; its record then, none for a job in
// no error.
std::optional<JobRecord> RequeueJob(DWORD jobId);
// A waiting job goes to its port; false when it is no longer waiting.
bool StartPrinting(DWORD jobId);
// A job that found its port taken after all waits again; false when it is
// no longer at its port.
bool StopPrinting(DWORD jobId);
// Its monitor reported the printing job sent (true also when it had). False
// for a job that is not printing: one deleted meanwhile stays deleted.
bool MarkSent(DWORD jobId);
// A sent job that its printer keeps stays as printed.
bool KeepPrinted(DWORD jobId);
// A sent job that its printer does not keep leaves the queue as printed.
bool EndPrinted(DWORD jobId);

// Tells a despooler whether its job is still printing without a path walk
// and a record read per chunk: the record is replaced by rename and removed
// by unlink, so the held record file losing its last link is the only sign
// that calls for reading it again.
class JobWatch {
 public:
  explicit JobWatch(DWORD jobId);
  bool StillPrinting();

 private:
  bool Reload();

  DWORD id_;
  posix::UniqueFd record_;
};

// Called once a job is spooled and claimed by this process, outside the job
// table's lock: hands it to the port side (despool.cpp), where it waits for
// its turn at the port. False when no despool started (the claim is let go):
// the printer has no port of an installed monitor, or no job thread could be
// made.
bool OnJobSpooled(const JobRecord& job, JobClaim claim);

}  // namespace zk::spooler::detail
