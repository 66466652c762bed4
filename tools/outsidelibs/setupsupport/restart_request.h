// Where the stand-in setup-support library leaves a restart request
// (RestartWindows, ordinal 4) for the sysroot's restart tool: one line
// "restart" a request, appended.
#pragma once

#include <filesystem>

#include "platform/sysroot/sysroot.h"

namespace zk::setupsupport {

inline std::filesystem::path StateFolder() { return sysroot::StateDirectory("setupsupport"); }
inline std::filesystem::path RestartRequestFile() { return StateFolder() / "restart"; }

}  // namespace zk::setupsupport
