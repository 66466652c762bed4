// The processes of a test's own sysroot, found from the outside: those that
// run a given program file with this process's ZK_ROOT in their
// environment, as the system sees them (/proc).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace zk::test {

// The argument vector of each such process still running; a process that
// has ended (a zombie among them) is not listed.
std::vector<std::vector<std::string>> SysrootProcessesRunning(const std::filesystem::path& program);

}  // namespace zk::test
