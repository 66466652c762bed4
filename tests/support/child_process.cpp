/*
 * Starts a program with fork and execve, never through a shell, using an edited copy of this
 * process's environment. Standard output goes into a pipe. Standard input comes from /dev/null or
 * a given descriptor, and standard error optionally goes to another. A second close-on-exec pipe
 * carries errno back when exec fails. ChildProcess owns the pid and the pipe's read end: ReadLine
 * takes single lines while the child runs, and Wait drains the rest, waits for the exit within a
 * limit and reaps the child. A timeout or destruction kills and reaps it. RunChild and
 * RunChildKeepingError pair Start with Wait, the latter sending standard error to a file it reads
 * back afterwards.
 */
#include "tests/support/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <cerrno>
#include <utility>

extern char** environ;

namespace zk::test {

namespace {

// The text before the first '=', or the whole entry when there is none. For example, "TZ=UTC" and
// "TZ" both give "TZ".
std::string NameOf(const std::string& entry) { return entry.substr(0, entry.find('=')); }

// Drops each inherited entry whose name any change names, then appends only the changes that hold
// '='. So "TZ" removes the variable and "TZ=UTC" replaces it. This is built before fork because
// the child may only make async-signal-safe calls.
std::vector<std::string> ChildEnvironment(const std::vector<std::string>& changes) {
  std::vector<std::string> result;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    const bool changed = std::any_of(changes.begin(), changes.end(), [&](const std::string& change) {
      return NameOf(change) == NameOf(text);
    });
    if (!changed) {
      result.push_back(text);
    }
  }
  for (const auto& change : changes) {
    if (change.find('=') != std::string::npos) {
      result.push_back(change);
    }
  }
  return result;
}

// The pointers point into the strings' own buffers, so `strings` must stay alive and unchanged
// until execve. A final null ends the array, as execve needs.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (auto& text : strings) {
    pointers.push_back(text.data());
  }
  pointers.push_back(nullptr);
  return pointers;
}

int ExitCodeOf(int status) {
  if (WIFEXITED(status)) {
    return WEXITSTATUS(status);
  }
  // A child killed by SIGKILL (9) gives 137. A status that is neither an exit nor a signal gives
  // -1.
  return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
}

}  // namespace

namespace {

// In the child before exec: `fd` becomes `target`, kept open across exec.
bool MoveTo(int fd, int target) {
  // dup2 onto the same descriptor does nothing and would leave its close-on-exec flag set, so the
  // flag is cleared instead. A dup2 copy to another number never carries the flag.
  if (fd == target) return ::fcntl(target, F_SETFD, 0) == 0;
  return ::dup2(fd, target) == target;
}

}  // namespace

std::optional<ChildProcess> ChildProcess::Start(const std::filesystem::path& program,
                                                const std::vector<std::string>& arguments,
                                                const ChildOptions& options) {
  int output[2];
  // O_CLOEXEC keeps these ends out of any program exec'd from this process, so a child's output
  // pipe sees end-of-file once the child's own copies close.
  if (::pipe2(output, O_CLOEXEC) != 0) {
    return std::nullopt;
  }
  // The child writes why its exec failed here; a successful exec closes it.
  int failure[2];
  if (::pipe2(failure, O_CLOEXEC) != 0) {
    ::close(output[0]);
    ::close(output[1]);
    return std::nullopt;
  }
  std::vector<std::string> argv{program.string()};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  std::vector<std::string> envp = ChildEnvironment(options.environment);
  auto argvPointers = Pointers(argv);
  auto envpPointers = Pointers(envp);
  // Taken before fork, so the child can tell whether its parent has changed.
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid == 0) {
    // Only async-signal-safe calls until exec: the test has other threads.
    // The parent may have ended before the death signal was asked for.
    if (options.endsWithTest && (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != parent)) ::_exit(127);
    // A descriptor opened here for /dev/null carries O_CLOEXEC. MoveTo's copy to standard input
    // does not, so only the copy survives exec.
    const int input = options.standardInput >= 0 ? options.standardInput : ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (input >= 0 && MoveTo(input, STDIN_FILENO) && MoveTo(output[1], STDOUT_FILENO) &&
        (options.standardError < 0 || MoveTo(options.standardError, STDERR_FILENO))) {
      ::execve(program.c_str(), argvPointers.data(), envpPointers.data());
    }
    // Reached only when a move or execve failed. errno is sent as an int so the parent can see
    // that the start failed.
    const int error = errno;
    [[maybe_unused]] const ssize_t written = ::write(failure[1], &error, sizeof error);
    ::_exit(127);
  }
  ::close(output[1]);
  ::close(failure[1]);
  // The parent closed its write end first, so this read ends: with 0 bytes when exec closed the
  // child's copy, or with the errno bytes when it failed.
  int error = 0;
  ssize_t got = -1;
  if (pid > 0) {
    while ((got = ::read(failure[0], &error, sizeof error)) < 0 && errno == EINTR) {
    }
  }
  ::close(failure[0]);
  // Any failure, whether fork failed or the child reported an errno, reaps the child when there is
  // one and closes the output, so nothing is left behind.
  if (pid < 0 || got != 0) {
    if (pid > 0) {
      while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
      }
    }
    ::close(output[0]);
    return std::nullopt;
  }
  return ChildProcess(pid, output[0]);
}

// The moved-from object keeps pid -1 and output -1, so its destructor kills and closes nothing.
ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)), output_(std::exchange(other.output_, -1)) {}

ChildProcess::~ChildProcess() { Kill(); }

bool ChildProcess::Signal(int signal) { return pid_ > 0 && ::kill(pid_, signal) == 0; }

// Kills and reaps a running child so no zombie remains, then closes the output. Both fields are
// reset, so a second call does nothing.
void ChildProcess::Kill() {
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
  }
  if (output_ >= 0) {
    ::close(output_);
    output_ = -1;
  }
}

// The remaining time is recomputed on each pass. End-of-file or the deadline before a newline
// gives nullopt, and the partial line is dropped.
std::optional<std::string> ChildProcess::ReadLine(std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  std::string line;
  while (output_ >= 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd ready{output_, POLLIN, 0};
    // A deadline already passed becomes a zero timeout, so poll returns at once.
    const int polled = ::poll(&ready, 1, static_cast<int>(std::max<long long>(0, left.count())));
    if (polled < 0 && errno == EINTR) continue;
    if (polled <= 0) return std::nullopt;
    // One byte at a time, so nothing after the line is taken from Wait.
    char c = 0;
    const ssize_t n = ::read(output_, &c, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return std::nullopt;
    if (c == '\n') return line;
    line += c;
  }
  return std::nullopt;
}

std::optional<ChildResult> ChildProcess::Wait(std::chrono::milliseconds limit) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + limit;
  const auto remaining = [&] {
    return static_cast<int>(std::max<long long>(
        0, std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count()));
  };
  ChildResult result;
  char buffer[4096];
  while (output_ >= 0) {
    pollfd ready{output_, POLLIN, 0};
    const int polled = ::poll(&ready, 1, remaining());
    if (polled < 0 && errno == EINTR) {
      continue;
    }
    // A timeout or poll error kills and reaps the child before returning nullopt.
    if (polled <= 0) {
      Kill();
      return std::nullopt;
    }
    const ssize_t n = ::read(output_, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    // End-of-file (or a read error) ends the draining. The child's exit is then awaited below.
    if (n <= 0) {
      ::close(output_);
      output_ = -1;
      break;
    }
    result.output.append(buffer, static_cast<std::size_t>(n));
  }
  // The output is closed; the child may still linger, so wait on its pidfd.
  const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
  if (pidfd >= 0) {
    pollfd exited{pidfd, POLLIN, 0};
    int polled = 0;
    while ((polled = ::poll(&exited, 1, remaining())) < 0 && errno == EINTR) {
    }
    ::close(pidfd);
    if (polled <= 0) {
      Kill();
      return std::nullopt;
    }
  }
  int status = 0;
  // A waitpid failure other than EINTR gives nullopt. pid_ is cleared so the destructor does not
  // kill or wait on it again.
  while (::waitpid(pid_, &status, 0) < 0) {
    if (errno != EINTR) {
      pid_ = -1;
      return std::nullopt;
    }
  }
  pid_ = -1;
  result.exitCode = ExitCodeOf(status);
  return result;
}

std::optional<ChildResult> RunChild(const std::filesystem::path& program,
                                    const std::vector<std::string>& arguments,
                                    const ChildOptions& options) {
  auto child = ChildProcess::Start(program, arguments, options);
  if (!child) {
    return std::nullopt;
  }
  // Uses Wait's default limit.
  return child->Wait();
}

std::optional<ChildSaid> RunChildKeepingError(const std::filesystem::path& program,
                                              const std::vector<std::string>& arguments,
                                              const std::filesystem::path& errorFile, ChildOptions options,
                                              std::chrono::milliseconds limit) {
  // The file is created by this process and truncated. The parent's descriptor is closed right
  // after Start, since the child holds its own copy on standard error.
  const int error = ::open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (error < 0) return std::nullopt;
  options.standardError = error;
  auto child = ChildProcess::Start(program, arguments, options);
  ::close(error);
  if (!child) return std::nullopt;
  const auto result = child->Wait(limit);
  if (!result) return std::nullopt;
  // Read only after Wait has reaped the child, so the file holds everything it wrote.
  std::ifstream in(errorFile);
  return ChildSaid{result->exitCode, result->output, std::string(std::istreambuf_iterator<char>(in), {})};
}

}  // namespace zk::test
