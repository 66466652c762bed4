// The manager program run by the service control manager: serves the
// registration pipe, reports running once it listens and stops on the stop
// control.
#pragma once

namespace zk::manager {

// The program's exit code; 1 when it was not started as a service.
int RunAsService();

}  // namespace zk::manager
