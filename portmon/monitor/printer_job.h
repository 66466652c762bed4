// The start and end of a printer port's document, by the build's access
// layer: the TCP/IP build connects, announces the job, waits for the
// go-ahead and tests the printer's identity before the parser starts; the
// USB build checks that a printer answers, tests its identity and writes
// the job's names into the printer's job-information buffer.
#pragma once

#include "platform/win32/types.h"
#include "portmon/monitor/port_record.h"
#include "printeraccess/common/result_code.h"

namespace zk::portmon {

// Reconnects of one job start before it gives up.
inline constexpr unsigned kMaxReconnects = 3;
// What the user name is sent as when it cannot be had.
inline constexpr std::u16string_view kNoUserName = u"No name";

// StartDocPort of a printer port; FALSE with the last error set when the
// document is not to be printed.
BOOL StartPrinterJob(PortRecord& port);
// EndDocPort of a printer port: the error that failed the job, 0 when it
// did not fail.
DWORD EndPrinterJob(PortRecord& port);

// What both builds share: the names the printer is told of (into the port
// record), the refusal of a document, and TEST UNIT READY's look at a
// watched question's condition.
void TakeJobNames(PortRecord& port);
// True once the document's job is gone from the spooler or being deleted
// (a user deleted it from the queue): a wait of the job ends then. False
// while it is there, and when the spooler cannot tell (no printer handle).
bool JobDeleted(const PortRecord& port);
BOOL RefuseDocument();
bool UnitConditionChanged(PortRecord& port, ResultCode code);

}  // namespace zk::portmon
