/*
 * Stops a set of processes in two rounds on the current clock. It sends SIGTERM to those still
 * running, then looks again every kStopPollMs until all have ended or limitMs has passed, then
 * sends SIGKILL to the rest.
 */
#include "platform/process/stop_processes.h"

#include "platform/clock/clock.h"

#include <signal.h>

#include <algorithm>
#include <vector>

namespace zk::process {

namespace {

// The identity is checked just before each signal, so a pid taken by
// another program meanwhile is left alone.
std::vector<ProcessIdentity> SignalStillRunning(std::span<const ProcessIdentity> processes, int signal) {
  std::vector<ProcessIdentity> signalled;
  for (const ProcessIdentity& process : processes) {
    if (IsStillRunning(process) && ::kill(process.pid, signal) == 0) signalled.push_back(process);
  }
  return signalled;
}

}  // namespace

int StopProcesses(std::span<const ProcessIdentity> processes, std::uint64_t limitMs) {
  Clock& clock = CurrentClock();
  const std::uint64_t start = clock.TickMs();
  std::vector<ProcessIdentity> running = SignalStillRunning(processes, SIGTERM);
  // The answer counts those signalled at first, not those that ended. With a limit of 0, a first
  // look that finds any still running goes straight to SIGKILL.
  const int asked = static_cast<int>(running.size());
  for (;;) {
    std::erase_if(running, [](const ProcessIdentity& process) { return !IsStillRunning(process); });
    if (running.empty()) return asked;
    if (clock.TickMs() - start >= limitMs) break;
    clock.Sleep(kStopPollMs);
  }
  SignalStillRunning(running, SIGKILL);
  return asked;
}

}  // namespace zk::process
