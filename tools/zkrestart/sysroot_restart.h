// A restart of the sysroot's machine, as setup code asks for one: the user
// session and the running services end, the file operations pending until
// the restart are carried out (PendingFileRenameOperations, wininit.ini),
// the services marked automatic start, and at the log-on the RunOnce command
// lines run once (their values deleted first) and the Run key's start. The
// restart requests setup left (setup-support's RestartWindows) are taken at
// the start and are gone once it is done; a request made meanwhile, by a
// RunOnce program say, stays for the next restart.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace zk::restart {

struct RestartReport {
  std::size_t servicesStopped = 0;
  std::size_t fileOperations = 0;  // pending operations carried out
  std::size_t servicesStarted = 0;
  std::size_t runOnceStarted = 0;
  std::size_t requestsCarriedOut = 0;  // restart requests taken
  std::vector<std::string> problems;  // what could not be done, one line each
};

RestartReport RestartSysroot();

}  // namespace zk::restart
