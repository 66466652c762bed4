/*
 * Reads a process's start time from the single line of /proc/PID/stat and pairs it with the pid.
 * IsStillRunning then counts a process as the same one only while its pid is alive and its start
 * time is unchanged.
 */
#include "platform/process/process_identity.h"

#include <unistd.h>

#include <charconv>
#include <fstream>
#include <string>

#include "platform/process/spawn.h"

namespace zk::process {

std::optional<std::uint64_t> ProcessStartTime(pid_t pid) {
  if (pid <= 0) return std::nullopt;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return std::nullopt;
  // The command name may hold spaces and parentheses: count from its end.
  const auto close = line.rfind(')');
  if (close == std::string::npos) return std::nullopt;
  // Field 22 (starttime), counted from the state field (3).
  std::size_t at = close + 2;
  for (int field = 3; field < 22 && at != std::string::npos; ++field) {
    at = line.find(' ', at);
    if (at != std::string::npos) ++at;
  }
  if (at == std::string::npos || at >= line.size()) return std::nullopt;
  std::uint64_t start = 0;
  const char* end = line.data() + line.size();
  const auto [rest, error] = std::from_chars(line.data() + at, end, start);
  if (error != std::errc() || (rest != end && *rest != ' ')) return std::nullopt;
  return start;
}

ProcessIdentity CurrentProcessIdentity() {
  const pid_t self = ::getpid();
  return {self, ProcessStartTime(self).value_or(0)};
}

bool IsStillRunning(const ProcessIdentity& process) {
  return IsRunning(process.pid) && ProcessStartTime(process.pid) == process.startTime;
}

}  // namespace zk::process
