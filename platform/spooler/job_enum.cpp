// EnumJobsW: a printer's jobs, each as GetJobW describes it.
#include "platform/spooler/info_buffer.h"
#include "platform/spooler/jobs.h"
#include "platform/spooler/printer_handle.h"
#include "platform/win32/errors.h"
#include "platform/win32/last_error.h"

#include <vector>

namespace {

// A level-1 block's text pointers point into that block. Each is moved to where PackBlocks places
// the texts, and null pointers stay null.
void RelocateLevel1(JOB_INFO_1W& info, const BYTE* from, BYTE* to) {
  using zk::spooler::detail::Relocate;
  for (WCHAR** text : {&info.pPrinterName, &info.pMachineName, &info.pUserName, &info.pDocument, &info.pDatatype,
                       &info.pStatus}) {
    Relocate(*text, from, to);
  }
}

}  // namespace

BOOL EnumJobsW(HANDLE printer, DWORD firstJob, DWORD count, DWORD level, BYTE* jobs, DWORD bufferSize, DWORD* needed,
               DWORD* returned) {
  using namespace zk::spooler;
  if (needed == nullptr || returned == nullptr) return FailWith(ERROR_INVALID_PARAMETER);
  *returned = 0;
  const auto record = detail::HandlePrinter(printer, detail::kReadRights);
  if (!record) return FALSE;
  if (level != 1) return FailWith(ERROR_INVALID_LEVEL);
  const auto ids = PrinterJobs(record->name);
  std::vector<std::vector<BYTE>> blocks;
  // firstJob counts places in the printer's list, not ids. A job left out still uses up its place,
  // while count limits only the entries kept.
  for (std::size_t at = firstJob; at < ids.size() && blocks.size() < count; ++at) {
    // A job that went meanwhile is left out, also while GetJobW still tells
    // its fate (at no place in the queue).
    DWORD size = 0;
    // This first call, with no buffer, only learns the size. For a job that is already gone,
    // GetJobW fails before setting it, so size stays 0 and the check below skips the job.
    GetJobW(printer, ids[at], 1, nullptr, 0, &size);
    std::vector<BYTE> block(size);
    // Position 0 marks a job that GetJobW found only among ended jobs: its place of -1 plus one.
    if (size >= sizeof(JOB_INFO_1W) && GetJobW(printer, ids[at], 1, block.data(), size, &size) &&
        reinterpret_cast<const JOB_INFO_1W*>(block.data())->Position != 0) {
      blocks.push_back(std::move(block));
    }
  }
  return detail::PackBlocks<JOB_INFO_1W>(blocks, jobs, bufferSize, needed, returned, RelocateLevel1) ? TRUE : FALSE;
}
