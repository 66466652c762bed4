// COUPM_PrintJob: a job of a printer with its two cached levels.
#include "portmon/runtime/cached_read.h"
#include "portmon/runtime/printer_wrappers.h"

#include "platform/spooler/jobs.h"

struct OU_PRINT_JOB_RECORD {
  COUPM_Printer* printer = nullptr;
  DWORD jobId = 0;
  // levels[0] holds level 1 and levels[1] holds level 2.
  std::unique_ptr<BYTE[]> levels[2];
};

// The allocation does not throw: if it fails, record_ stays null and every GetJobW returns
// nullptr.
COUPM_PrintJob::COUPM_PrintJob(COUPM_Printer& printer, DWORD jobId) : record_(new (std::nothrow) OU_PRINT_JOB_RECORD) {
  if (!record_) return;
  record_->printer = &printer;
  record_->jobId = jobId;
}

COUPM_PrintJob::~COUPM_PrintJob() = default;
COUPM_PrintJob::COUPM_PrintJob(COUPM_PrintJob&& other) noexcept = default;
COUPM_PrintJob& COUPM_PrintJob::operator=(COUPM_PrintJob&& other) noexcept = default;

BYTE* COUPM_PrintJob::GetJobW(int level, DWORD* size) {
  if (!record_ || (level != 1 && level != 2)) return nullptr;
  // The printer's handle is read at call time, so the COUPM_Printer must outlive the job.
  HANDLE printer = *record_->printer;
  if (printer == nullptr) return nullptr;
  try {
    // The level's slot and a reader that calls the spooler's GetJobW with the offered buffer and
    // capacity go to ReadCached. Any exception becomes nullptr.
    return zk::rt::ReadCached(record_->levels[level - 1], size, [&](BYTE* buffer, DWORD capacity, DWORD* needed) {
      return ::GetJobW(printer, record_->jobId, static_cast<DWORD>(level), buffer, capacity, needed);
    });
  } catch (...) {
    return nullptr;
  }
}

JOB_INFO_1W* COUPM_PrintJob::GetJobInfo1(DWORD* size) { return reinterpret_cast<JOB_INFO_1W*>(GetJobW(1, size)); }

JOB_INFO_2W* COUPM_PrintJob::GetJobInfo2(DWORD* size) { return reinterpret_cast<JOB_INFO_2W*>(GetJobW(2, size)); }
