// The print spooler as a service of the stand-in setup-support library.
// The spooler stand-in runs in its callers' processes, so the library
// keeps the service's state itself:
//
//   <state>/setupsupport/spooler: "stopped", or "running" followed by the
//   ids of the jobs that were queued when it last started.
//
// A job counts as in progress (its printer busy, its driver in use) when it
// was spooled since the spooler last started, on a printer whose port an
// installed monitor serves, and is not in error; a restart interrupts the
// jobs in progress, which stay queued.
#pragma once

#include <string_view>

namespace zk::setupsupport {

inline constexpr std::u16string_view kSpoolerService = u"spooler";

bool SpoolerRunning();
bool StopSpooler();
bool StartSpooler();
bool PrinterBusy(std::u16string_view printer);
// An installed monitor lists the port (the case of its name aside).
bool PortServed(std::u16string_view port);

}  // namespace zk::setupsupport
