// Real peer processes for the runtime's tests: the manager service and the
// echo server, each started in the test's sysroot and awaited until it says
// on standard error that it serves.
#pragma once

#include "tests/support/child_process.h"

#include <optional>
#include <string>
#include <vector>

namespace zk::test {

// Starts the program with its standard error on a pipe and waits (bounded
// in real time, never a fixed delay) for its first line. nullopt when it
// cannot start or its first line does not begin with `expected`.
// `environment` as in ChildOptions.
std::optional<ChildProcess> StartServing(const std::string& program, const std::vector<std::string>& arguments,
                                         const std::string& expected,
                                         const std::vector<std::string>& environment = {});

std::optional<ChildProcess> StartManager();
std::optional<ChildProcess> StartEchoServer(const std::string& name, const std::string& tag,
                                            const std::vector<std::string>& more = {});

}  // namespace zk::test
