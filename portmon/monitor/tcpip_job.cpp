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

// Connects, checks the printer's identity, then starts the parser; every failure goes to the user
// through ReportError. Each FailingStep lives outside its loop, so every retry of a step reports
// through the same object.
BOOL StartPrinterJob(PortRecord& port) {
  port.printerAddress = port.property.Ipv4();
  port.printerRecord = net::PrinterRecord{};
  TakeJobNames(port);

  FailingStep connecting;
  for (unsigned reconnects = 0;; ++reconnects) {
    const ResultCode result = ConnectPrinter(&port.connection, port.printerAddress, &port.printerRecord,
                                             port.sentUserName, port.sentDocumentName);
    if (result == 0) break;
    // The connection is closed before asking, so a Retry reconnects from scratch, and an Ignore
    // goes on to the identity check with it closed.
    CloseConnection(port.connection);
    // After the last reconnect only Cancel is offered: a Retry would not be honoured.
    const bool last = reconnects == kMaxReconnects;
    const std::int32_t answer = ReportError(port, JobPhase::kJobStart, result, connecting,
                                            last ? std::optional(optui::kKindCancel) : std::nullopt);
    if (last || answer == optui::kAnswerCancel) return RefuseDocument();
    if (answer == optui::kAnswerIgnore) break;
  }

  FailingStep identity;
  for (;;) {
    if (CheckPrinterIdentity(port.connection, product::CurrentBuild().monitorSettings.refusedIdentity) == 0) break;
    const std::int32_t answer = ReportError(port, JobPhase::kJobStart, kPrinterNotFoundCode, identity);
    if (answer == optui::kAnswerCancel) {
      CloseConnection(port.connection);
      return RefuseDocument();
    }
    if (answer == optui::kAnswerIgnore) break;
  }

  if (!StartParserJob(port.job)) {
    // The parser's error is saved and set again around the close, so the caller sees why the
    // parser's start failed.
    const DWORD error = GetLastError();
    CloseConnection(port.connection);
    SetLastError(error);
    return FALSE;
  }
  // The parser's start clears the job state.
  port.job.usbHostAdapter = port.property.UsbHostAdapter();
  port.job.usbTarget = port.property.UsbTarget();
  return TRUE;
}

DWORD EndPrinterJob(PortRecord& port) {
  // The connection is closed before the parser ends, and the result is the parser's failure code,
  // 0 when the job did not fail.
  CloseConnection(port.connection);
  return EndParserJob(port.job);
}

bool PrinterConditionChanged(PortRecord& port, ResultCode code) {
  // A refused session counts as changed once a probe connection succeeds after the wait; every
  // other code goes to UnitConditionChanged.
  if (code == kSessionRefusedCode) {
    CurrentClock().Sleep(kSessionProbeWaitMs);
    return ProbeConnect(port.printerAddress) == 0;
  }
  return UnitConditionChanged(port, code);
}

}  // namespace zk::portmon
