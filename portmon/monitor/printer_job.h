// The start and end of a printer port's document, by the build's access
// layer: the TCP/IP build connects, announces the job, waits for the
// go-ahead and tests the printer's identity before the parser starts.
#pragma once

#include "platform/win32/types.h"
#include "portmon/monitor/port_record.h"

namespace zk::portmon {

// Reconnects of one job start before it gives up.
inline constexpr unsigned kMaxReconnects = 3;
// What the user name is sent as when it cannot be had.
inline constexpr std::u16string_view kNoUserName = u"No name";

// StartDocPort of a printer port; FALSE with the last error set when the
// document is not to be printed.
BOOL StartPrinterJob(PortRecord& port);
// EndDocPort of a printer port.
void EndPrinterJob(PortRecord& port);

}  // namespace zk::portmon
