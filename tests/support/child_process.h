// A program started by a test with an argument vector (never through a
// shell), its standard output captured.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace zk::test {

// How long a child may take before the test gives up on it and kills it.
inline constexpr std::chrono::milliseconds kChildTimeLimit{30000};

struct ChildOptions {
  // Changes to the inherited environment: "NAME=value" sets, "NAME" removes.
  std::vector<std::string> environment;
  // Becomes the child's standard input; -1 gives it /dev/null.
  int standardInput = -1;
  // Becomes the child's standard error; -1 leaves the test's own.
  int standardError = -1;
  // Killed when the thread that started it ends, and so when the test
  // process does, aborted too: a server or program under test never
  // outlives the test (it would hold the test runner's output open). For a
  // child started on a thread that lives as long as the child should.
  bool endsWithTest = false;
};

struct ChildResult {
  int exitCode = -1;  // 128 + signal for a child killed by a signal
  std::string output;
};

class ChildProcess {
 public:
  // nullopt when the program cannot be started.
  static std::optional<ChildProcess> Start(const std::filesystem::path& program,
                                           const std::vector<std::string>& arguments,
                                           const ChildOptions& options = {});

  ChildProcess(ChildProcess&& other) noexcept;
  ChildProcess& operator=(ChildProcess&&) = delete;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess();  // kills and reaps a child that was not waited for

  // Reads the output to its end and reaps the child; nullopt (the child
  // killed) when that takes longer than `limit`.
  std::optional<ChildResult> Wait(std::chrono::milliseconds limit = kChildTimeLimit);
  // The next line of the output (without its newline) while the child runs,
  // for a child that says when it is ready; nullopt when no whole line
  // comes within `limit`. Wait collects what follows it.
  std::optional<std::string> ReadLine(std::chrono::milliseconds limit = kChildTimeLimit);
  // Sends `signal` (a stop request, say) to a child not yet waited for.
  bool Signal(int signal);
  pid_t Pid() const { return pid_; }

 private:
  ChildProcess(pid_t pid, int output) : pid_(pid), output_(output) {}
  void Kill();

  pid_t pid_ = -1;
  int output_ = -1;
};

// Start + Wait.
std::optional<ChildResult> RunChild(const std::filesystem::path& program,
                                    const std::vector<std::string>& arguments,
                                    const ChildOptions& options = {});

// A child's outcome with what it said on standard error.
struct ChildSaid {
  int exitCode = -1;
  std::string output;
  std::string error;
};

// Start + Wait, the child's standard error kept in `errorFile` (made by this
// process, so the child need not reach its folder) and read back. nullopt
// when it cannot start or does not end within `limit`.
std::optional<ChildSaid> RunChildKeepingError(const std::filesystem::path& program,
                                              const std::vector<std::string>& arguments,
                                              const std::filesystem::path& errorFile, ChildOptions options = {},
                                              std::chrono::milliseconds limit = kChildTimeLimit);

}  // namespace zk::test
