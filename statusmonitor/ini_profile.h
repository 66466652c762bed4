// The program's INI file beside the program (ZK710StatusMonitor.ini): the
// printer chosen at the last exit, the card kind and the users' rights.
// Only an administrator writes it; every user reads it. Reading and writing
// end quietly on any failure: a missing file or key reads as its default,
// a file that cannot be written keeps what it held.
#pragma once

#include <cstdint>
#include <filesystem>

#include "statusmonitor/monitor_state.h"
#include "statusmonitor/user_rights.h"

namespace zk::statmon {

// The program's folder, "\", the program's name without extension, ".ini".
std::filesystem::path IniPathOf(const std::filesystem::path& programFolder);

// The first character of CARDTYPE as a digit (default "0"; anything else
// reads as 0). `kind` keeps its value when the file cannot be read.
void CardTypeLoad(const std::filesystem::path& ini, std::int16_t& kind);
void CardTypeSave(const std::filesystem::path& ini, bool isAdministrator, std::int16_t kind);

// The selected printer's display name and its address, the keys of the
// other connection kind left as they are; nothing without a printer.
void PrinterChoiceSave(const std::filesystem::path& ini, bool isAdministrator, const MonitorState& state);

// The rights from USERTAB (all 0 first).
void RightsLoad(const std::filesystem::path& ini, RightsTable& rights);
// USERTAB as the granted digits, removed when none is granted.
void RightsSave(const std::filesystem::path& ini, bool isAdministrator, const RightsTable& rights);

}  // namespace zk::statmon
