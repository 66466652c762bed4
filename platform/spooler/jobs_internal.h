// What the spooler's other parts (job control, despooling) need of the jobs.
#pragma once

#include "platform/posix/unique_fd.h"
#include "platform/spooler/job_record.h"

#include <optional>

namespace zk::spooler::detail {

// The job's record as stored; none for a job that is gone.
std::optional<JobRecord> FindJob(DWORD jobId);
// Deletes the job: one still spooling in this process is cancelled (its
// writes fail, its end deletes it), any other loses its files. False for an
// unknown job.
bool DeleteJob(DWORD jobId);
// A spooled job that could not go to its port stays queued in error. False
// when it went meanwhile (deleted by its monitor or a user) or is not spooled.
bool MarkJobError(DWORD jobId);
// A job in error is spooled again; its record then, none for a job in no
// error.
std::optional<JobRecord> RequeueJob(DWORD jobId);

// Tells a despooler whether its job is still spooled without a path walk and
// a record read per chunk: the record is replaced by rename and removed by
// unlink, so the held record file losing its last link is the only sign that
// calls for reading it again.
class JobWatch {
 public:
  explicit JobWatch(DWORD jobId);
  bool StillSpooled();

 private:
  bool Reload();

  DWORD id_;
  posix::UniqueFd record_;
};

// Called once a job is spooled, outside the job table's lock: hands it to
// the port side (despool.cpp). False when no despool started: the printer
// has no port of an installed monitor, or no job thread could be made.
bool OnJobSpooled(const JobRecord& job);

}  // namespace zk::spooler::detail
