// The installer's program entry: the system gate, the command line and the
// three modes (install, uninstall request "/r", uninstall run "x <path>").
#pragma once

#include "setup/installer/installer_session.h"

#include <string>
#include <string_view>

namespace zk::installer {

// The version the program needs at least.
inline constexpr DWORD kLeastMajorVersion = 5;
// The program's exit code, however it ended.
inline constexpr int kExitCode = 1;

// `ownPath` is the running program's full path, `commandLine` the text
// after its name, both in the plan's code page. Always kExitCode.
int InstallerMain(Session& session, std::string_view ownPath, std::string_view commandLine);

}  // namespace zk::installer
