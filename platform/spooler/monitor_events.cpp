#include "platform/spooler/monitor_events.h"

#include "platform/posix/unique_fd.h"
#include "platform/sysroot/sysroot.h"

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <system_error>

namespace zk::spooler {
namespace {

thread_local bool tInMonitorCall = false;

std::filesystem::path LogFile() { return sysroot::StateDirectory("spooler") / "monitor-events.log"; }

}  // namespace

void LogMonitorEvent(std::string_view line) {
  // One write of the whole line with O_APPEND, so lines of several threads
  // and processes never interleave.
  std::string text;
  for (const char c : line) {
    if (c == '\n') {
      text += "\\n";
    } else {
      text += c;
    }
  }
  text += '\n';
  posix::UniqueFd fd(::open(LogFile().c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644));
  if (!fd) return;
  [[maybe_unused]] const ssize_t ignored = ::write(fd.Get(), text.data(), text.size());
}

std::vector<std::string> ReadMonitorEvents() {
  std::vector<std::string> lines;
  std::ifstream in(LogFile());
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

void ClearMonitorEvents() {
  std::error_code error;
  std::filesystem::remove(LogFile(), error);
}

bool InMonitorCall() { return tInMonitorCall; }

MonitorCallScope::MonitorCallScope() : outer_(tInMonitorCall) { tInMonitorCall = true; }
MonitorCallScope::~MonitorCallScope() { tInMonitorCall = outer_; }

}  // namespace zk::spooler
