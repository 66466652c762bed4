#include "platform/spooler/monitor_events.h"

#include "platform/posix/shared_files.h"
#include "platform/sysroot/sysroot.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <system_error>

namespace zk::spooler {
namespace {

thread_local bool tInMonitorCall = false;

std::filesystem::path LogFile() { return sysroot::StateDirectory("spooler") / "monitor-events.log"; }
std::filesystem::path PreviousLogFile() { return sysroot::StateDirectory("spooler") / "monitor-events.log.1"; }

void ReadLines(const std::filesystem::path& file, std::vector<std::string>& lines) {
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
}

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
  const std::filesystem::path file = LogFile();
  // Every user's processes log into the spooler's shared folder: a name
  // another user made first (a link, a file of theirs) takes no line.
  posix::UniqueFd fd = posix::OpenOwnFileToAppend(file, 0644);
  if (!fd) return;
  [[maybe_unused]] const ssize_t ignored = ::write(fd.Get(), text.data(), text.size());
  // A full log becomes the previous one (replacing it) in one rename, so a
  // writer of another process holding the old file still lands in a kept one.
  struct stat status {};
  if (::fstat(fd.Get(), &status) == 0 && static_cast<std::size_t>(status.st_size) >= kMaxMonitorEventBytes) {
    std::error_code error;
    std::filesystem::rename(file, PreviousLogFile(), error);
  }
}

std::vector<std::string> ReadMonitorEvents() {
  std::vector<std::string> lines;
  ReadLines(PreviousLogFile(), lines);
  ReadLines(LogFile(), lines);
  return lines;
}

void ClearMonitorEvents() {
  std::error_code error;
  std::filesystem::remove(PreviousLogFile(), error);
  std::filesystem::remove(LogFile(), error);
}

bool InMonitorCall() { return tInMonitorCall; }

MonitorCallScope::MonitorCallScope() : outer_(tInMonitorCall) { tInMonitorCall = true; }
MonitorCallScope::~MonitorCallScope() { tInMonitorCall = outer_; }

}  // namespace zk::spooler
