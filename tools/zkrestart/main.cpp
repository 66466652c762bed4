// zkrestart: restarts the sysroot's machine (ZK_ROOT) as setup code asks
// Windows to: see sysroot_restart.h. Prints what it did; exit status 1 when
// something could not be done.
#include "tools/zkrestart/sysroot_restart.h"

#include <cstdio>

int main() {
  const auto report = zk::restart::RestartSysroot();
  std::printf("services stopped: %zu\nfile operations: %zu\nservices started: %zu\nrun once: %zu\n",
              report.servicesStopped, report.fileOperations, report.servicesStarted, report.runOnceStarted);
  for (const auto& problem : report.problems) std::fprintf(stderr, "zkrestart: %s\n", problem.c_str());
  return report.problems.empty() ? 0 : 1;
}
