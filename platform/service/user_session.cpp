// A user's log-on: the machine's Run key starts its command lines; the
// log-off stops what joined the session, the removal of a Run value what
// runs for it.
#include "platform/process/command_line.h"
#include "platform/process/process_identity.h"
#include "platform/process/process_list.h"
#include "platform/process/spawn.h"
#include "platform/process/stop_processes.h"
#include "platform/registry/reg_key.h"
#include "platform/registry/typed_value.h"
#include "platform/service/service.h"
#include "platform/service/service_state.h"
#include "platform/sysroot/sysroot.h"
#include "platform/win32/errors.h"

#include <signal.h>

#include <filesystem>
#include <string>

namespace zk::service {

namespace {

// Holds the identities of processes that called JoinUserSession.
std::filesystem::path SessionList() { return sysroot::Root() / "user-session.pids"; }

// The list of a Run value's programs; nullopt for a name no file can carry.
std::optional<std::filesystem::path> RunProgramList(std::u16string_view name) {
  // The folder is created on every call.
  const auto key = detail::FileKey(name);
  if (!key) return std::nullopt;
  const auto folder = sysroot::StateDirectory("run-programs");
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  return folder / (*key + ".pids");
}

// A start time that cannot be read is stored as 0.
process::ProcessIdentity IdentityOf(pid_t pid) { return {pid, process::ProcessStartTime(pid).value_or(0)}; }

}  // namespace

// A missing Run key starts nothing. Values are enumerated by index until RegEnumValueW fails;
// values that are not strings are skipped, and each started program is listed under its value
// name. Returns how many were started.
int LogOnUser() {
  registry::RegKey run;
  if (run.Open(HKEY_LOCAL_MACHINE, kRunKey, KEY_READ) != 0) return 0;
  int started = 0;
  for (DWORD i = 0;; ++i) {
    WCHAR name[REG_MAX_KEY_NAME + 1];
    DWORD length = REG_MAX_KEY_NAME + 1;
    DWORD type = 0;
    DWORD size = 0;
    // Only the name is read here; length goes in as the buffer size in characters and comes back
    // as the name's length.
    if (RegEnumValueW(run.Get(), i, name, &length, &type, nullptr, &size) != 0) break;
    const std::u16string_view valueName(name, length);
    std::u16string commandLine;
    if (registry::GetString(run.Get(), valueName, commandLine) != 0) continue;
    if (const auto pid = process::Spawn(process::SplitCommandLine(commandLine))) {
      ListRunProgram(valueName, *pid);
      ++started;
    }
  }
  return started;
}

void JoinUserSession() { process::AddToProcessList(SessionList(), process::CurrentProcessIdentity()); }

int LogOffUser() {
  int asked = 0;
  // TakeProcessList empties the list; only processes that accepted SIGTERM are counted, and none
  // is waited for.
  for (const process::ProcessIdentity& member : process::TakeProcessList(SessionList())) {
    if (::kill(member.pid, SIGTERM) == 0) ++asked;
  }
  return asked;
}

void ListRunProgram(std::u16string_view name, pid_t pid) {
  if (const auto list = RunProgramList(name)) process::AddToProcessList(*list, IdentityOf(pid));
}

int EndRunPrograms(std::u16string_view name, std::uint64_t limitMs) {
  const auto list = RunProgramList(name);
  if (!list) return 0;
  // The list is emptied first; the count returned is StopProcesses's.
  const auto running = process::TakeProcessList(*list);
  return process::StopProcesses(running, limitMs);
}

}  // namespace zk::service
