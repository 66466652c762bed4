// The program's INI file beside the program in the sysroot
// (ZK710StatusMonitor.ini): the printer chosen at the last exit, the card
// kind and the users' rights. Only an administrator writes it; every user
// reads it. A missing file or key reads as its default; a file that cannot
// be written keeps what it held, and the save answers why, for the caller
// to tell.
#pragma once

#include <cstdint>
#include <filesystem>

#include "platform/win32/types.h"

#include "statusmonitor/monitor_state.h"
#include "statusmonitor/user_rights.h"

namespace zk::statmon {

// The program's folder, "\", the program's name without extension, ".ini".
std::filesystem::path IniPathOf(const std::filesystem::path& programFolder);

// The host folder that stands for the program's host folder in the current
// sysroot: that folder itself when the sysroot holds it (installed there), else the sysroot's system folder, where the system keeps its own
// programs. Never a folder outside the sysroot, so that two sysroots of one
// host never share the file.
std::filesystem::path ProgramSysrootFolder(const std::filesystem::path& programFolder);

// The first character of CARDTYPE as a digit (default "0"; anything else
// reads as 0). `kind` keeps its value when the file cannot be read.
void CardTypeLoad(const std::filesystem::path& ini, std::int16_t& kind);
DWORD CardTypeSave(const std::filesystem::path& ini, bool isAdministrator, std::int16_t kind);

// The selected printer's display name and its address, the keys of the
// other connection kind left as they are; nothing without a printer.
DWORD PrinterChoiceSave(const std::filesystem::path& ini, bool isAdministrator, const MonitorState& state);

// The saves answer ERROR_SUCCESS when they wrote or had nothing to write.

// The rights from USERTAB (all 0 first).
void RightsLoad(const std::filesystem::path& ini, RightsTable& rights);
// USERTAB as the granted digits, removed when none is granted.
DWORD RightsSave(const std::filesystem::path& ini, bool isAdministrator, const RightsTable& rights);

}  // namespace zk::statmon
