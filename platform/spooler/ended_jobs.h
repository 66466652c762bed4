// Jobs that left their queue: a job's record stays a while in the spooler's
// state folder (ended/<id>.SHD) with its fate, printed or deleted, so that
// the application that printed it can still ask GetJobW what became of it.
// The name is the job's own from its start (ReserveEnded), so no other user
// can take it first; a fate is believed only from a record its job's user or
// root wrote. Ended jobs are never listed among a printer's jobs; each user
// keeps its own newest kEndedJobsKept, so records another user made never
// push out anyone's.
#pragma once

#include "platform/spooler/job_record.h"

#include <cstddef>
#include <optional>

namespace zk::spooler::detail {

// More than an application submits in one go (the sample card application
// takes at most 999 jobs), so each can still learn its job's fate.
inline constexpr std::size_t kEndedJobsKept = 1024;

// Makes the name of the job's ended record new, empty until the job ends;
// false when the name is taken (the id is then passed over).
bool ReserveEnded(DWORD jobId);
// Gives up the name of a job that never came to be.
void DropEnded(DWORD jobId);
// Keeps the job's record as ended with `fate` (kPrinted or kDeleted); this
// user's oldest ended jobs beyond the bound go.
void KeepEnded(JobRecord record, JobState fate);
// The ended job's record; none for a job that did not end or went since.
std::optional<JobRecord> FindEnded(DWORD jobId);

}  // namespace zk::spooler::detail
