// Jobs that left their queue: a job's record stays a while in the spooler's
// state folder (ended/<id>.SHD) with its fate, printed or deleted, so that
// the application that printed it can still ask GetJobW what became of it.
// Ended jobs are never listed among a printer's jobs; the newest
// kEndedJobsKept of the sysroot are kept.
#pragma once

#include "platform/spooler/job_record.h"

#include <cstddef>
#include <optional>

namespace zk::spooler::detail {

// More than an application submits in one go (the sample card application
// takes at most 999 jobs), so each can still learn its job's fate.
inline constexpr std::size_t kEndedJobsKept = 1024;

// Keeps the job's record as ended with `fate` (kPrinted or kDeleted); the
// oldest ended jobs beyond the bound go. Called with the job store locked.
void KeepEnded(JobRecord record, JobState fate);
// The ended job's record; none for a job that did not end or went since.
std::optional<JobRecord> FindEnded(DWORD jobId);

}  // namespace zk::spooler::detail
