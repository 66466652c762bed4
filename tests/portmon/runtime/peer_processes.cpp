/*
 * Starts the runtime's peer programs as child processes and waits for each to report on standard
 * error that it is up. StartServing owns the pipe and the bounded wait, and judges the child by
 * the start of what it wrote. StartManager and StartEchoServer only fix the program path, its
 * arguments and the word expected first.
 */
#include "tests/portmon/runtime/peer_processes.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>

namespace zk::test {

std::optional<ChildProcess> StartServing(const std::string& program, const std::vector<std::string>& arguments,
                                         const std::string& expected, const std::vector<std::string>& environment) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return std::nullopt;
  ChildOptions options;
  options.standardError = fds[1];
  options.environment = environment;
  auto child = ChildProcess::Start(program, arguments, options);
  ::close(fds[1]);
  std::string line;
  const auto limit = std::chrono::steady_clock::now() + kChildTimeLimit;
  // The loop ends when the child failed to start, a newline has arrived, or the deadline passes;
  // whatever was read by then is judged below.
  while (child && line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < limit) {
    pollfd p{fds[0], POLLIN, 0};
    // Polling one second at a time lets the deadline be rechecked even when the child writes
    // nothing; a timeout or a poll error simply loops again.
    if (::poll(&p, 1, 1000) <= 0) continue;
    char buffer[256];
    const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
    if (n <= 0) break;
    line.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fds[0]);
  // `expected` must be a prefix of everything read, so "serving now" passes for "serving" but a
  // line with a leading space does not.
  if (!child || line.rfind(expected, 0) != 0) return std::nullopt;
  return child;
}

std::optional<ChildProcess> StartManager() { return StartServing(ZK_MANAGER_PATH, {"-service"}, "serving"); }

std::optional<ChildProcess> StartEchoServer(const std::string& name, const std::string& tag,
                                            const std::vector<std::string>& more) {
  // The echo server gets its name first, then --tag and the tag, then any extra arguments in
  // order; it is awaited until it says "ready".
  std::vector<std::string> arguments{name, "--tag", tag};
  arguments.insert(arguments.end(), more.begin(), more.end());
  return StartServing(ZK_RTSERVE_PATH, arguments, "ready");
}

}  // namespace zk::test
