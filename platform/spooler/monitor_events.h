// The monitor event log: one line for each call a port monitor makes into
// the spooler side, kept in the sysroot so that a test in another process
// reads what a monitor did. A call made while the spooler runs a monitor
// entry point (OpenPrinterW, GetJobW, ClosePrinter) is logged only then, so
// the driver's own calls stay out of it. Bounded: past kMaxMonitorEventBytes
// the log starts afresh, its older lines kept once as the previous log.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zk::spooler {

inline constexpr std::size_t kMaxMonitorEventBytes = 1024 * 1024;

void LogMonitorEvent(std::string_view line);
// The lines in the order they were logged (the previous log's first).
std::vector<std::string> ReadMonitorEvents();
void ClearMonitorEvents();

// True while the spooler runs a monitor entry point on this thread.
bool InMonitorCall();

// Marks the running of a monitor entry point on this thread.
class MonitorCallScope {
 public:
  MonitorCallScope();
  ~MonitorCallScope();
  MonitorCallScope(const MonitorCallScope&) = delete;
  MonitorCallScope& operator=(const MonitorCallScope&) = delete;

 private:
  bool outer_;
};

}  // namespace zk::spooler
