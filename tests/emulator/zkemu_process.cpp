/*
 * Starts the zkemu program as a child process whose standard output is a pipe the test reads. The
 * child's first output line must name its TCP and UDP ports, which become the object's ports. The
 * object owns the child's pid and the pipe's read end. Terminate asks for a clean stop with
 * SIGTERM and falls back to SIGKILL after the child time limit. The destructor kills and reaps any
 * child not yet reaped, then closes the pipe.
 */
#include "tests/emulator/zkemu_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <utility>

#include "tests/support/child_process.h"

extern char** environ;

namespace zk::test {

namespace {

// Reads one line within the child time limit (a bound for a broken child).
std::optional<std::string> ReadLine(int fd) {
  // Reads one byte at a time so nothing past the newline is taken from the pipe. EOF (read
  // returning 0), a poll error or the time running out all give nullopt.
  std::string line;
  const auto end = std::chrono::steady_clock::now() + kChildTimeLimit;
  while (std::chrono::steady_clock::now() < end) {
    pollfd entry{fd, POLLIN, 0};
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    // The wait is the time left, clamped at 0 so a passed deadline polls once without blocking.
    if (::poll(&entry, 1, static_cast<int>(std::max<long long>(0, left.count()))) <= 0) return std::nullopt;
    char c = 0;
    if (::read(fd, &c, 1) != 1) return std::nullopt;
    if (c == '\n') return line;
    line += c;
  }
  return std::nullopt;
}

}  // namespace

std::optional<ZkemuProcess> ZkemuProcess::Start(const std::vector<std::string>& arguments) {
  int pipeFds[2];
  // The pipe is opened close-on-exec, and dup2 gives the child a copy on stdout without that flag,
  // so the child keeps only its stdout.
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) return std::nullopt;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  std::vector<std::string> argvText{ZKEMU_PATH};
  argvText.insert(argvText.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (auto& a : argvText) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, ZKEMU_PATH, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipeFds[1]);
  if (spawned != 0) {
    ::close(pipeFds[0]);
    return std::nullopt;
  }
  // The child is owned before its line is read, so any early return below kills and reaps it and
  // closes the pipe. For example, a first line "tcp_port=4000 udp_port=4001" makes sscanf return
  // 2.
  ZkemuProcess process(pid, pipeFds[0]);
  const auto line = ReadLine(pipeFds[0]);
  unsigned tcp = 0, udp = 0;
  if (!line || std::sscanf(line->c_str(), "tcp_port=%u udp_port=%u", &tcp, &udp) != 2) return std::nullopt;
  process.tcpPort_ = static_cast<std::uint16_t>(tcp);
  process.udpPort_ = static_cast<std::uint16_t>(udp);
  return process;
}

// Marks the source's pid and descriptor as -1, so the moved-from object's destructor neither
// signals the child nor closes the pipe.
ZkemuProcess::ZkemuProcess(ZkemuProcess&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)),
      output_(std::exchange(other.output_, -1)),
      tcpPort_(other.tcpPort_),
      udpPort_(other.udpPort_) {}

std::optional<int> ZkemuProcess::Terminate() {
  if (pid_ < 0) return std::nullopt;
  ::kill(pid_, SIGTERM);
  const auto end = std::chrono::steady_clock::now() + kChildTimeLimit;
  int status = 0;
  for (;;) {
    // With WNOHANG, waitpid returns 0 while the child runs. A negative value sends control to the
    // SIGKILL path.
    const pid_t done = ::waitpid(pid_, &status, WNOHANG);
    if (done == pid_) break;
    if (done < 0 || std::chrono::steady_clock::now() >= end) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, &status, 0);
      // Once the child is reaped, the destructor leaves it alone, though the pipe stays open until
      // then.
      pid_ = -1;
      return std::nullopt;
    }
    // Reap as soon as it ends: wait on its output closing, not on time.
    pollfd entry{output_, POLLIN, 0};
    ::poll(&entry, 1, 100);
    // Draining the pipe keeps the child from blocking on a full pipe while it writes during
    // shutdown.
    char drain[256];
    if ((entry.revents & POLLIN) != 0) [[maybe_unused]] auto n = ::read(output_, drain, sizeof drain);
  }
  pid_ = -1;
  // A child ended by an unhandled SIGTERM (15) gives 143.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The wait blocks until the child is reaped, so no zombie outlives the object.
ZkemuProcess::~ZkemuProcess() {
  if (pid_ >= 0) {
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  if (output_ >= 0) ::close(output_);
}

}  // namespace zk::test
