// Starting a manager service program with "-install" and waiting for it;
// the wait for a started program's end.
#include "platform/clock/clock.h"
#include "platform/posix/unique_fd.h"
#include "platform/process/spawn.h"
#include "setup/wizard/install_steps.h"
#include "setup/wizard/program_end.h"

#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace zk::setup {

// A program that has not ended by then is taken as failed rather than
// holding the install forever.
constexpr std::uint64_t kProgramTimeLimitMs = 5 * 60 * 1000;

bool AwaitProgramEnd(pid_t pid) {
  const posix::UniqueFd handle(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
  if (!handle) return errno == ESRCH;  // already ended and reaped
  Clock& clock = CurrentClock();
  const std::uint64_t deadline = clock.TickMs() + kProgramTimeLimitMs;
  pollfd entry{handle.Get(), POLLIN, 0};
  int ready = 0;
  do {
    ready = clock.Poll({&entry, 1}, deadline);
  } while (ready < 0 && errno == EINTR);
  return ready > 0;
}

bool InstallSequence::RunInstallSwitch(std::u16string_view programPath) {
  // The program's full path and the switch as an argument vector: no shell
  // and no command line to split; the child gets standard handles only.
  const std::vector<std::u16string> args{std::u16string(programPath), u"-install"};
  const auto pid = process::Spawn(args, {}, process::Inherit::kStandardOnly);
  return pid && AwaitProgramEnd(*pid);
}

}  // namespace zk::setup
