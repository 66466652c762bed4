// The manager program's per-user instance ("-uimanage"): it starts the
// option-UI listener's host program from its own folder and keeps it for the
// session: a stop request (SIGTERM, SIGINT) ends the host and then itself.
#pragma once

namespace zk::manager {

// The host program's file name, beside the manager program.
inline constexpr const char* kListenerHostProgram = "zkoptuihost";

// Runs until the host ends or a stop request comes; the exit code.
int RunUiManage();

}  // namespace zk::manager
