// The copy sequence: step 0 sets up, steps 1 to N + 2 copy the program,
// the information file and the file entries (then the CopyAll files), step
// N + 3 makes the shortcuts and writes the uninstall entry.
#pragma once

#include "setup/installer/installer_session.h"

#include <string_view>

namespace zk::installer {

// The number of the last step: EntryCount (grown by the CopyAll files at
// step 0) + 3.
inline int LastCopyStep(const InstallPlan& plan) { return plan.entryCount + 3; }

// Runs step plan.stepIndex and moves the index on; true while steps remain.
bool CopyStep(Session& session);

// The uninstall entry of the plan's key: DisplayName, MenuDir and
// UninstallString, the program's path in double quotes followed by " /r".
// Nothing happens when the key cannot be written.
void WriteUninstallEntry(const Session& session, std::string_view programPath);

}  // namespace zk::installer
