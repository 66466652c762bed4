// The manager program's per-user instance ("-uimanage"): it starts the
// option-UI listener's host program from its own folder and keeps it for the
// session: a stop request (SIGTERM, SIGINT), from the end of the session or
// from the service's removal, ends the host and then itself.
#pragma once

#include <cstdint>

namespace zk::manager {

// The host program's file name, beside the manager program.
inline constexpr const char* kListenerHostProgram = "zkoptuihost";
// How long a stop request waits for the host to end before it kills it.
inline constexpr std::uint64_t kListenerHostStopLimitMs = 5000;

// Runs until the host ends or a stop request comes; the exit code.
int RunUiManage();

}  // namespace zk::manager
