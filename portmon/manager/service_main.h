// The manager program run by the service control manager: serves the
// registration pipe, reports running once it listens and stops on the stop
// control.
#pragma once

#include <optional>

namespace zk::manager {

// The program's exit code; nullopt when it was not started by the service
// control manager.
std::optional<int> RunAsService();

}  // namespace zk::manager
