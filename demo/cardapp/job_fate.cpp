#include "demo/cardapp/job_fate.h"

#include <cstring>
#include <optional>
#include <vector>

#include "platform/clock/clock.h"
#include "platform/spooler/jobs.h"
#include "platform/spooler/monitor_host.h"
#include "platform/spooler/opened_printer.h"

namespace zk::cardapp {
namespace {

// The job's status bits; none when the spooler knows it no more.
std::optional<DWORD> JobStatus(const std::u16string& printer, DWORD job) {
  const spooler::OpenedPrinter queue(printer, PRINTER_ACCESS_USE);
  if (queue.Get() == nullptr) return std::nullopt;
  DWORD needed = 0;
  GetJobW(queue.Get(), job, 1, nullptr, 0, &needed);
  if (needed < sizeof(JOB_INFO_1W)) return std::nullopt;
  std::vector<BYTE> info(needed);
  if (!GetJobW(queue.Get(), job, 1, info.data(), needed, &needed)) return std::nullopt;
  JOB_INFO_1W read{};
  std::memcpy(&read, info.data(), sizeof read);
  return read.Status;
}

// The fate the status tells; none while the job waits or prints.
std::optional<JobFate> FateOf(std::optional<DWORD> status) {
  // A job the spooler no longer knows went without being reported printed.
  if (!status || (*status & (JOB_STATUS_DELETED | JOB_STATUS_DELETING)) != 0) return JobFate::kDeleted;
  if ((*status & JOB_STATUS_PRINTED) != 0) return JobFate::kPrinted;
  if ((*status & JOB_STATUS_ERROR) != 0) return JobFate::kError;
  return std::nullopt;
}

}  // namespace

JobFate AwaitJobFate(const std::u16string& printer, DWORD job) {
  Clock& clock = CurrentClock();
  const std::uint64_t start = clock.TickMs();
  for (;;) {
    // Asked before the look, so a job thread that ends between the two has
    // left the job's last state to be seen.
    const bool despooled = spooler::Despools(job);
    if (const auto fate = FateOf(JobStatus(printer, job))) return *fate;
    if (!despooled || clock.TickMs() - start >= kJobWatchLimitMs) return JobFate::kWaiting;
    clock.Sleep(kJobWatchIntervalMs);
  }
}

const char* FateWords(JobFate fate) {
  switch (fate) {
    case JobFate::kPrinted: return "printed";
    case JobFate::kDeleted: return "deleted";
    case JobFate::kError: return "in error";
    case JobFate::kWaiting: break;
  }
  return "still waiting";
}

}  // namespace zk::cardapp
