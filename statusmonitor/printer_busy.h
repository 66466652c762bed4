// Whether the selected printer is busy (printing, moving a card, offline),
// asked before a settings write.
#pragma once

#include "statusmonitor/monitor_state.h"
#include "statusmonitor/printer_access.h"

namespace zk::statmon {

// The two offline states: a write waits for them too.
inline constexpr ResultCode kOfflineA = SenseError(SenseValue(0x02, 0xDC, 0x00));
inline constexpr ResultCode kOfflineB = SenseError(SenseValue(0x02, 0xDD, 0x00));

// Conditions in which a network printer takes settings even while it
// reports a card moving.
bool ConditionTakesSettings(std::int32_t condition);

// A USB printer is asked where its card is; a network printer is polled.
// A library that cannot be bound counts as busy.
bool PrinterBusy(PrinterAccess& access, MonitorState& state);

}  // namespace zk::statmon
