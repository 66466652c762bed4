// zkrestart: restarts the sysroot's machine (ZK_ROOT) as setup code asks
// Windows to: see sysroot_restart.h. Prints what it did; exit status 1 when
// something could not be done. It takes no argument: anything else given is
// refused before the machine is touched.
#include "platform/process/program_usage.h"
#include "tools/zkrestart/sysroot_restart.h"

#include <cstdio>

namespace {

constexpr zk::process::ProgramUsage kUsage{
    "zkrestart",
    "usage: zkrestart\n"
    "Restarts the machine of the sysroot $ZK_ROOT: the user's session and the running services end,\n"
    "the file operations pending until the restart are carried out, the automatic services start,\n"
    "the RunOnce command lines run once and the restart requests setup left are taken away.\n"
    "Exit status 0 done, 1 something could not be done, 2 bad usage.\n"};

}  // namespace

int main(int argc, char** argv) {
  if (const auto done = zk::process::TakeNoArguments(kUsage, argc, argv)) return *done;
  const auto report = zk::restart::RestartSysroot();
  std::printf("services stopped: %zu\nfile operations: %zu\nservices started: %zu\nrun once: %zu\n"
              "restart requests: %zu\n",
              report.servicesStopped, report.fileOperations, report.servicesStarted, report.runOnceStarted,
              report.requestsCarriedOut);
  for (const auto& problem : report.problems) std::fprintf(stderr, "zkrestart: %s\n", problem.c_str());
  return report.problems.empty() ? 0 : 1;
}
