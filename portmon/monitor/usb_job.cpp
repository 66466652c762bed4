// The USB build's job start and end, and its look at the printer while a
// watched question is open. No connection is kept: every command goes to the
// job's host adapter and target.
#include "platform/win32/last_error.h"
#include "portmon/monitor/printer_job.h"
#include "portmon/monitor/spool_parser.h"
#include "portmon/monitor/usb_commands.h"
#include "portmon/monitor/user_question.h"
#include "product/product_build.h"

namespace zk::portmon {
namespace {

printer::JobInfo JobNames(const PortRecord& port) { return {port.sentUserName, port.sentDocumentName}; }

void TakeAddress(PortRecord& port) {
  port.job.usbHostAdapter = port.property.UsbHostAdapter();
  port.job.usbTarget = port.property.UsbTarget();
}

// The names cleared and the empty buffer written; its result is not used.
void ClearJobInfo(PortRecord& port) {
  port.sentUserName.clear();
  port.sentDocumentName.clear();
  WriteJobInfo(LinkOf(port), JobNames(port));
}

}  // namespace

BOOL StartPrinterJob(PortRecord& port) {
  // The questions of the job start carry the address.
  TakeAddress(port);
  const UsbLink link = LinkOf(port);

  // A printer busy with another job is waited for until the job is deleted.
  const KeepWaiting waiting = [&port] { return !JobDeleted(port); };
  FailingStep identity;
  for (;;) {
    const ResultCode found = CheckPrinterIdentity(link, product::CurrentBuild().monitorSettings.refusedIdentity, waiting);
    if (found == 0) break;
    if (BusyWithAnotherJob(found)) return RefuseDocument();
    const std::int32_t answer = ReportError(port, JobPhase::kJobStart, kPrinterNotFoundCode, identity);
    if (answer == optui::kAnswerCancel) return RefuseDocument();
    if (answer == optui::kAnswerIgnore) break;
  }

  TakeJobNames(port);
  FailingStep jobInfo;
  for (;;) {
    const ResultCode written = WriteJobInfo(link, JobNames(port), waiting);
    if (written == 0) break;
    if (BusyWithAnotherJob(written)) {
      // Deleted while it waited in the printer's line: it leaves the line.
      ClearJobInfo(port);
      return RefuseDocument();
    }
    const std::int32_t answer = ReportError(port, JobPhase::kJobStart, written, jobInfo);
    if (answer == optui::kAnswerCancel) {
      // A printer that took the names while answering (busy: another job
      // holds it) keeps this job in line until it hears that none runs.
      ClearJobInfo(port);
      return RefuseDocument();
    }
    if (answer == optui::kAnswerIgnore) break;
  }

  // The parser's start clears the job state. When it fails the printer is
  // told that no job runs, as at the end of a document.
  if (!StartParserJob(port.job)) {
    const DWORD error = GetLastError();
    TakeAddress(port);
    ClearJobInfo(port);
    SetLastError(error);
    return FALSE;
  }
  TakeAddress(port);
  return TRUE;
}

DWORD EndPrinterJob(PortRecord& port) {
  ClearJobInfo(port);
  return EndParserJob(port.job);
}

bool PrinterConditionChanged(PortRecord& port, ResultCode code) { return UnitConditionChanged(port, code); }

}  // namespace zk::portmon
