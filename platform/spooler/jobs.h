// The spooler's job calls: a document started on a printer handle becomes a
// job whose bytes go to a spool file in the sysroot's spool folder
// (C:\Windows\System32\spool\PRINTERS\<id>.SPL, its record beside it in
// <id>.SHD), so another process of the sysroot can find and read it.
//
// One job at a time per printer handle. Job ids count up per sysroot from 1,
// each past every id whose names are still there (job_files.h).
// The job calls need PRINTER_ACCESS_USE on the handle (ERROR_ACCESS_DENIED).
#pragma once

#include "platform/spooler/spooler_types.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct DOC_INFO_1W {
  WCHAR* pDocName;
  WCHAR* pOutputFile;  // kept with the job for the port side; null: the port
  WCHAR* pDatatype;    // null: the printer's default data type
};

struct SYSTEMTIME {
  WORD wYear;
  WORD wMonth;
  WORD wDayOfWeek;
  WORD wDay;
  WORD wHour;
  WORD wMinute;
  WORD wSecond;
  WORD wMilliseconds;
};

struct JOB_INFO_1W {
  DWORD JobId;
  WCHAR* pPrinterName;
  WCHAR* pMachineName;
  WCHAR* pUserName;
  WCHAR* pDocument;
  WCHAR* pDatatype;
  WCHAR* pStatus;  // always null: the status is in Status
  DWORD Status;
  DWORD Priority;
  DWORD Position;  // 1-based place among the printer's jobs
  DWORD TotalPages;
  DWORD PagesPrinted;
  SYSTEMTIME Submitted;  // UTC
};

// JOB_INFO_1W::Status bits the stand-in reports.
inline constexpr DWORD JOB_STATUS_PAUSED = 0x00000001;
inline constexpr DWORD JOB_STATUS_ERROR = 0x00000002;
inline constexpr DWORD JOB_STATUS_DELETING = 0x00000004;
inline constexpr DWORD JOB_STATUS_SPOOLING = 0x00000008;
inline constexpr DWORD JOB_STATUS_PRINTING = 0x00000010;
inline constexpr DWORD JOB_STATUS_PRINTED = 0x00000080;
inline constexpr DWORD JOB_STATUS_DELETED = 0x00000100;
inline constexpr DWORD JOB_STATUS_COMPLETE = 0x00001000;

inline constexpr DWORD DEF_PRIORITY = 1;

// Level 1 only (ERROR_INVALID_LEVEL). Returns the new job's id, or 0 with the
// last error set: ERROR_INVALID_PRINTER_STATE when the handle already has a
// job open. Closing the handle ends its document as EndDocPrinter does (seen
// at the next job call of the process). The other job calls fail with
// ERROR_SPL_NO_STARTDOC on a handle without a document.
DWORD StartDocPrinterW(HANDLE printer, DWORD level, BYTE* docInfo);
// Pages only count: EndPagePrinter adds one to the job's TotalPages.
BOOL StartPagePrinter(HANDLE printer);
BOOL EndPagePrinter(HANDLE printer);
// Appends to the job's spool file and sets *written to the bytes taken. A
// cancelled job (see JobFaults) takes nothing: FALSE, *written 0 and
// ERROR_PRINT_CANCELLED, as for a job deleted while it spools.
BOOL WritePrinter(HANDLE printer, void* data, DWORD size, DWORD* written);
// The job is spooled and waits for its turn at its port (status 0; see
// DespoolOptions). A job cancelled or deleted meanwhile is deleted instead,
// and the call fails with ERROR_PRINT_CANCELLED.
BOOL EndDocPrinter(HANDLE printer);
// Deletes the handle's job with its spool file.
BOOL AbortPrinter(HANDLE printer);
// Level 1 of a job of the handle's printer; ERROR_INVALID_PARAMETER for an
// unknown job, ERROR_INSUFFICIENT_BUFFER with *needed for a short buffer. A
// job that left the queue a while ago tells its fate (JOB_STATUS_PRINTED or
// JOB_STATUS_DELETED) at Position 0; a queued job's Position is 1 or more.
BOOL GetJobW(HANDLE printer, DWORD jobId, DWORD level, BYTE* job, DWORD bufferSize, DWORD* needed);
// Level 1 of `count` jobs of the handle's printer from the one at place
// `firstJob` (0 the oldest), as GetJobW gives each: the structures as one
// array, then their texts. ERROR_INSUFFICIENT_BUFFER with *needed for a
// short buffer; ERROR_INVALID_LEVEL for another level. No job there: TRUE,
// 0 returned and 0 needed, whatever the buffer.
BOOL EnumJobsW(HANDLE printer, DWORD firstJob, DWORD count, DWORD level, BYTE* jobs, DWORD bufferSize, DWORD* needed,
               DWORD* returned);

namespace zk::spooler {

// Faults a test sets on a printer; they apply to jobs started on it after the
// call, in this process.
struct JobFaults {
  // The job takes this many bytes in all, then is cancelled: the write that
  // reaches the limit takes only the bytes up to it, later writes fail as for
  // a cancelled job.
  std::optional<std::uint64_t> cancelAfterBytes;
  // Each WritePrinter takes at most this many bytes (at least 1) and reports
  // the count it took.
  std::optional<DWORD> maxBytesPerWrite;
};
void SetJobFaults(std::u16string_view printer, const JobFaults& faults);
void ClearJobFaults();

// The host path of a job's spool file, also while the job spools; none for an
// unknown job.
std::optional<std::filesystem::path> JobSpoolFile(DWORD jobId);
// The jobs of a printer, oldest first.
std::vector<DWORD> PrinterJobs(std::u16string_view printer);

}  // namespace zk::spooler
