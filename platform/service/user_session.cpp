// A user's log-on: the machine's Run key starts its command lines; the
// log-off stops what joined the session.
#include "platform/posix/file_lock.h"
#include "platform/process/command_line.h"
#include "platform/process/process_identity.h"
#include "platform/process/spawn.h"
#include "platform/registry/reg_key.h"
#include "platform/registry/typed_value.h"
#include "platform/service/service.h"
#include "platform/sysroot/sysroot.h"
#include "platform/win32/errors.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>

namespace zk::service {

namespace {

// One line per member: its pid and its start time, so that a pid used again
// by another program is never signalled.
std::filesystem::path SessionList() { return sysroot::Root() / "user-session.pids"; }

std::string StartTime(pid_t pid) {
  const auto start = process::ProcessStartTime(pid);
  return start ? std::to_string(*start) : std::string();
}

}  // namespace

int LogOnUser() {
  registry::RegKey run;
  if (run.Open(HKEY_LOCAL_MACHINE, kRunKey, KEY_READ) != 0) return 0;
  int started = 0;
  for (DWORD i = 0;; ++i) {
    WCHAR name[REG_MAX_KEY_NAME + 1];
    DWORD length = REG_MAX_KEY_NAME + 1;
    DWORD type = 0;
    DWORD size = 0;
    if (RegEnumValueW(run.Get(), i, name, &length, &type, nullptr, &size) != 0) break;
    std::u16string commandLine;
    if (registry::GetString(run.Get(), std::u16string_view(name, length), commandLine) != 0) continue;
    if (process::Spawn(process::SplitCommandLine(commandLine))) ++started;
  }
  return started;
}

// Members append and the log-off reads and empties the list under one lock
// on the list itself, so a member joining while the session ends is either
// signalled or left on the list for the next log-off, never dropped.
void JoinUserSession() {
  const pid_t self = ::getpid();
  const std::string started = StartTime(self);
  const std::string line = std::to_string(self) + ' ' + (started.empty() ? "?" : started) + '\n';
  const int list = ::open(SessionList().c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (list < 0) return;
  if (posix::LockExclusive(list)) {
    [[maybe_unused]] const auto written = ::write(list, line.data(), line.size());
  }
  ::close(list);
}

int LogOffUser() {
  const int list = ::open(SessionList().c_str(), O_RDWR | O_CLOEXEC);
  if (list < 0) return 0;
  int asked = 0;
  if (posix::LockExclusive(list)) {
    std::string members;
    char buffer[512];
    for (ssize_t got; (got = ::read(list, buffer, sizeof buffer)) > 0;) members.append(buffer, static_cast<std::size_t>(got));
    std::istringstream lines(members);
    pid_t pid = 0;
    std::string started;
    while (lines >> pid >> started) {
      if (pid > 0 && process::IsRunning(pid) && StartTime(pid) == started && ::kill(pid, SIGTERM) == 0) ++asked;
    }
    [[maybe_unused]] const int emptied = ::ftruncate(list, 0);
  }
  ::close(list);
  return asked;
}

}  // namespace zk::service
