// Lists of processes kept in a file of the sysroot and shared by its
// processes: one line per member, its pid and its start time, so that a pid
// used again by another program is never taken for a member. Every change
// is made under a lock on the list itself.
#pragma once

#include "platform/process/process_identity.h"

#include <filesystem>
#include <vector>

namespace zk::process {

// Puts `member` on the list once, dropping the members that have ended.
// False when the list cannot be written or the member's start time is
// unknown.
bool AddToProcessList(const std::filesystem::path& list, const ProcessIdentity& member);

// The members still running; the list is left empty, so a member added
// meanwhile is either among them or stays listed, never dropped.
std::vector<ProcessIdentity> TakeProcessList(const std::filesystem::path& list);

}  // namespace zk::process
