// The parts of a printer port's job start and question watch both builds
// share.
#include "portmon/monitor/printer_job.h"

#include "platform/clock/clock.h"
#include "platform/spooler/jobs.h"
#include "platform/system/identity.h"
#include "platform/win32/errors.h"
#include "platform/win32/last_error.h"
#include "portmon/monitor/printer_link.h"
#include "portmon/monitor/user_question.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace zk::portmon {
namespace {

std::u16string UserName() {
  std::array<WCHAR, kMaxSentUserNameChars + 1> buffer{};
  DWORD size = static_cast<DWORD>(buffer.size());
  if (!GetUserNameW(buffer.data(), &size) || buffer[0] == 0) return std::u16string(kNoUserName);
  return std::u16string(buffer.data(), std::char_traits<char16_t>::length(buffer.data()));
}

}  // namespace

void TakeJobNames(PortRecord& port) {
  port.sentUserName = UserName();
  port.sentDocumentName = port.documentName.substr(0, kMaxSentDocumentNameChars);
}

bool JobDeleted(const PortRecord& port) {
  if (port.printer == nullptr || port.jobId == 0) return false;
  DWORD needed = 0;
  if (!GetJobW(port.printer, port.jobId, 1, nullptr, 0, &needed) && GetLastError() == ERROR_INVALID_PARAMETER) {
    return true;  // no such job any more
  }
  std::vector<BYTE> info(std::max<DWORD>(needed, sizeof(JOB_INFO_1W)));
  if (needed == 0 || !GetJobW(port.printer, port.jobId, 1, info.data(), static_cast<DWORD>(info.size()), &needed)) {
    return GetLastError() == ERROR_INVALID_PARAMETER;
  }
  JOB_INFO_1W job;
  std::memcpy(&job, info.data(), sizeof job);
  return (job.Status & (JOB_STATUS_DELETING | JOB_STATUS_DELETED)) != 0;
}

BOOL RefuseDocument() {
  SetLastError(ERROR_PRINT_CANCELLED);
  return FALSE;
}

bool UnitConditionChanged(PortRecord& port, ResultCode code) {
  const PrinterLink link = LinkOf(port);
  ResultCode result = 0;
  for (unsigned tries = 0; tries < kWatchTries; ++tries) {
    result = CmdTestUnitReady(link);
    if (result == kSenseUnitAttention2900 || result == kSenseUnitAttention2800) continue;
    if (result > kResultBusy) {
      CurrentClock().Sleep(kWatchRetryMs);
      continue;
    }
    break;
  }
  // A still-busy printer answers with the try-again value the question was
  // asked about in its mapped form: that is no change.
  return result == 0 || QuestionCode(result) != code;
}

}  // namespace zk::portmon
