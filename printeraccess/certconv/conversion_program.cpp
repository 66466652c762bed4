#include "printeraccess/certconv/conversion_program.h"

#include "platform/clock/clock.h"
#include "platform/registry/reg_key.h"
#include "platform/registry/typed_value.h"
#include "platform/text/utf.h"
#include "platform/win32/errors.h"
#include "product/product_build.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <filesystem>

extern char** environ;

namespace zk::certconv {

namespace {

// Owns the spawn attributes and file actions for one start.
class SpawnSetup {
 public:
  SpawnSetup() {
    ::posix_spawn_file_actions_init(&actions_);
    ::posix_spawnattr_init(&attributes_);
  }
  ~SpawnSetup() {
    ::posix_spawnattr_destroy(&attributes_);
    ::posix_spawn_file_actions_destroy(&actions_);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;

  posix_spawn_file_actions_t* Actions() { return &actions_; }
  posix_spawnattr_t* Attributes() { return &attributes_; }

 private:
  posix_spawn_file_actions_t actions_;
  posix_spawnattr_t attributes_;
};

// The program starts with no signal blocked and SIGPIPE at its default,
// whatever this process has set for itself.
bool ResetSignals(posix_spawnattr_t* attributes) {
  sigset_t none;
  sigset_t defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  return ::posix_spawnattr_setsigmask(attributes, &none) == 0 &&
         ::posix_spawnattr_setsigdefault(attributes, &defaults) == 0 &&
         ::posix_spawnattr_setflags(attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF) == 0;
}

int ExitCodeOf(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
}

RunOutcome Reap(pid_t child, RunOutcome::Kind kind) {
  int status = 0;
  pid_t reaped;
  do {
    reaped = ::waitpid(child, &status, 0);
  } while (reaped < 0 && errno == EINTR);
  if (reaped != child) return {RunOutcome::Kind::kLost};
  if (kind == RunOutcome::Kind::kTimedOut) return {kind};
  return {RunOutcome::Kind::kExited, ExitCodeOf(status)};
}

// Waits for the child's end within the time limit, then reaps it.
RunOutcome AwaitEnd(pid_t child) {
  // The C library's declaration of pidfd_open lacks C linkage in C++.
  posix::UniqueFd handle(static_cast<int>(::syscall(SYS_pidfd_open, child, 0)));
  if (handle) {
    Clock& clock = CurrentClock();
    const std::uint64_t deadline = clock.TickMs() + kRunTimeLimitMs;
    std::array<pollfd, 1> wait{pollfd{handle.Get(), POLLIN, 0}};
    int ready;
    do {
      ready = clock.Poll(wait, deadline);
    } while (ready < 0 && errno == EINTR);
    if (ready == 0) {
      ::kill(child, SIGKILL);  // not reaped yet, so the id is still ours
      return Reap(child, RunOutcome::Kind::kTimedOut);
    }
  }
  // Without a process handle the wait keeps the system's unbounded form.
  return Reap(child, RunOutcome::Kind::kExited);
}

}  // namespace

std::optional<std::string> ProgramPath() {
  const product::ProductBuild& build = product::CurrentBuild();
  const std::string_view valueName = build.files.certificateProgram;
  registry::RegKey key;
  std::u16string setting;
  LONG read = key.Open(HKEY_LOCAL_MACHINE, build.certificateProgram.key, KEY_QUERY_VALUE);
  if (read == ERROR_SUCCESS) {
    read = registry::GetString(key.Get(), std::u16string(valueName.begin(), valueName.end()), setting);
  }
  if (read == ERROR_FILE_NOT_FOUND) return std::string(build.certificateProgram.defaultPath);
  if (read != ERROR_SUCCESS) return std::nullopt;
  std::optional<std::string> path = text::Utf16ToUtf8(setting);
  if (!path || !std::filesystem::path(*path).is_absolute()) return std::nullopt;
  return path;
}

bool SendAll(int destination, std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t sent = ::send(destination, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return false;
    bytes = bytes.subspan(static_cast<std::size_t>(sent));
  }
  return true;
}

RunOutcome RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const WorkFolder& folder,
                      std::optional<std::span<const std::uint8_t>> password) {
  // The error file of an earlier run goes, so its first line is this run's.
  ::unlinkat(folder.Descriptor(), kErrorFile, 0);
  const posix::UniqueFd errors = folder.Create(kErrorFile);
  if (!errors) return {};

  // The password goes through a socket pair rather than a pipe: a send to a
  // program that has already ended then fails instead of raising SIGPIPE.
  posix::UniqueFd input;
  posix::UniqueFd programInput;
  if (password) {
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return {};
    input.Reset(ends[0]);
    programInput.Reset(ends[1]);
    ::shutdown(input.Get(), SHUT_RD);
  }

  SpawnSetup setup;
  posix_spawn_file_actions_t* actions = setup.Actions();
  const bool prepared =
      ResetSignals(setup.Attributes()) &&
      (programInput ? ::posix_spawn_file_actions_adddup2(actions, programInput.Get(), STDIN_FILENO)
                    : ::posix_spawn_file_actions_addopen(actions, STDIN_FILENO, "/dev/null",
                                                         O_RDONLY, 0)) == 0 &&
      ::posix_spawn_file_actions_addopen(actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0) == 0 &&
      ::posix_spawn_file_actions_adddup2(actions, errors.Get(), STDERR_FILENO) == 0 &&
      ::posix_spawn_file_actions_addfchdir_np(actions, folder.Descriptor()) == 0 &&
      ::posix_spawn_file_actions_addclosefrom_np(actions, STDERR_FILENO + 1) == 0;
  if (!prepared) return {};

  std::vector<std::string> argv{program};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  std::vector<char*> pointers;
  for (std::string& argument : argv) pointers.push_back(argument.data());
  pointers.push_back(nullptr);

  pid_t child = -1;
  if (::posix_spawn(&child, program.c_str(), actions, setup.Attributes(), pointers.data(),
                    environ) != 0) {
    return {};
  }
  programInput.Reset();
  if (password) {
    // A program that ended without reading is judged by its exit code and
    // error file, like any other.
    SendAll(input.Get(), *password);
    input.Reset();
  }
  return AwaitEnd(child);
}

}  // namespace zk::certconv
