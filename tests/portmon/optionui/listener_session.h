// The listener as a user's session runs it, as real processes: the manager
// service, its per-user instance ("-uimanage") with the listener's host
// program, and the test driver reaching the host's dialogs as the user.
#pragma once

#include "platform/windows/remote_driver.h"
#include "tests/portmon/runtime/peer_processes.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zk::test {

struct ListenerSession {
  std::optional<ChildProcess> manager;
  std::optional<ChildProcess> session;  // the per-user instance
  std::optional<windows::driver::RemoteDriver> user;

  // Empty once all three run, else what did not start. `driverName` names
  // the host's driver socket in the sysroot's run folder; `environment`
  // adds to the session's ("NAME=value").
  std::string Start(const std::string& driverName, std::vector<std::string> environment = {}) {
    auto service = StartManager();
    if (!service) return "the manager service did not start";
    manager.emplace(std::move(*service));
    environment.push_back(std::string(windows::driver::kRemoteDriverVariable) + "=" + driverName);
    auto instance = StartServing(ZK_MANAGER_PATH, {"-uimanage"}, "listening as", environment);
    if (!instance) return "the per-user instance did not start the listener";
    session.emplace(std::move(*instance));
    user = windows::driver::RemoteDriver::Connect(driverName);
    if (!user) return "the host serves no test driver";
    return {};
  }
};

}  // namespace zk::test
