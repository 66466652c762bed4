// The TCP/IP build's job start and end, and its look at the printer while a
// watched question is open.
#include "platform/clock/clock.h"
#include "platform/system/identity.h"
#include "platform/win32/errors.h"
#include "platform/win32/last_error.h"
#include "portmon/monitor/net_commands.h"
#include "portmon/monitor/printer_job.h"
#include "portmon/monitor/spool_parser.h"
#include "portmon/monitor/user_question.h"
#include "product/product_build.h"

#include <array>

namespace zk::portmon {
namespace {


std::u16string UserName() {
  std::array<WCHAR, kMaxSentUserNameChars + 1> buffer{};
  DWORD size = static_cast<DWORD>(buffer.size());
  if (!GetUserNameW(buffer.data(), &size) || buffer[0] == 0) return std::u16string(kNoUserName);
  return std::u16string(buffer.data(), std::char_traits<char16_t>::length(buffer.data()));
}

BOOL Refuse() {
  SetLastError(ERROR_PRINT_CANCELLED);
  return FALSE;
}

}  // namespace

BOOL StartPrinterJob(PortRecord& port) {
  port.job = JobState{};
  port.job.usbHostAdapter = port.property.UsbHostAdapter();
  port.job.usbTarget = port.property.UsbTarget();
  port.printerAddress = port.property.Ipv4();
  port.printerRecord = net::PrinterRecord{};
  port.sentUserName = UserName();
  port.sentDocumentName = port.documentName.substr(0, kMaxSentDocumentNameChars);

  FailingStep connecting;
  for (unsigned reconnects = 0;; ++reconnects) {
    const ResultCode result = ConnectPrinter(&port.connection, port.printerAddress, &port.printerRecord,
                                             port.sentUserName, port.sentDocumentName);
    if (result == 0) break;
    CloseConnection(port.connection);
    const std::int32_t answer = ReportError(port, JobPhase::kJobStart, result, connecting);
    if (answer == optui::kAnswerCancel) return Refuse();
    if (answer == optui::kAnswerIgnore) break;
    if (reconnects == kMaxReconnects) return Refuse();
  }

  FailingStep identity;
  for (;;) {
    if (CheckPrinterIdentity(port.connection, product::CurrentBuild().monitorSettings.refusedIdentity) == 0) break;
    const std::int32_t answer = ReportError(port, JobPhase::kJobStart, kPrinterNotFoundCode, identity);
    if (answer == optui::kAnswerCancel) {
      CloseConnection(port.connection);
      return Refuse();
    }
    if (answer == optui::kAnswerIgnore) break;
  }

  if (!StartParserJob(port.job)) {
    const DWORD error = GetLastError();
    CloseConnection(port.connection);
    SetLastError(error);
    return FALSE;
  }
  return TRUE;
}

void EndPrinterJob(PortRecord& port) {
  CloseConnection(port.connection);
  EndParserJob(port.job);
}

bool PrinterConditionChanged(PortRecord& port, ResultCode code) {
  Clock& clock = CurrentClock();
  if (code == kSessionRefusedCode) {
    clock.Sleep(kSessionProbeWaitMs);
    return ProbeConnect(port.printerAddress) == 0;
  }
  ResultCode result = 0;
  for (unsigned tries = 0; tries < kWatchTries; ++tries) {
    result = CmdTestUnitReady(port.connection);
    if (result == kSenseUnitAttention2900 || result == kSenseUnitAttention2800) continue;
    if (result > kResultBusy) {
      clock.Sleep(kWatchRetryMs);
      continue;
    }
    break;
  }
  // A still-busy printer answers with the try-again value the question was
  // asked about in its mapped form: that is no change.
  return result == 0 || QuestionCode(result) != code;
}

}  // namespace zk::portmon
