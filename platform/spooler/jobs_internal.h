// What the spooler's other parts (job control, despooling) need of the jobs.
#pragma once

#include "platform/spooler/job_record.h"

#include <optional>

namespace zk::spooler::detail {

// The job's record as stored; none for a job that is gone.
std::optional<JobRecord> FindJob(DWORD jobId);
// Deletes the job: one still spooling in this process is cancelled (its
// writes fail, its end deletes it), any other loses its files. False for an
// unknown job.
bool DeleteJob(DWORD jobId);

// Called once a job is spooled, outside the job table's lock: hands it to
// the port side (despool.cpp).
void OnJobSpooled(const JobRecord& job);

}  // namespace zk::spooler::detail
