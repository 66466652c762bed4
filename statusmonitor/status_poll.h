// The status poll: the selected printer's status code and condition, and
// the rules under which the printer counts as lost (the list is dropped and
// rebuilt at the next poll).
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "printeraccess/common/result_code.h"
#include "statusmonitor/monitor_state.h"
#include "statusmonitor/printer_access.h"

namespace zk::statmon {

inline constexpr int kStatusReads = 3;
// Network polls that may fail in a row before the printer counts as lost.
inline constexpr int kNetFailuresHidden = 3;

// Codes that mean the printer is gone: the transport's SRB and host-adapter
// status families, no answer, no printer found.
bool IsLostCode(ResultCode code);

struct PollResult {
  ResultCode status = 0;
  std::int32_t condition = 0;
};

// The status reply's body: status item 1 first, its value from byte 3 (the
// condition; 255 then the sense key, ASC and ASCQ). nullopt for a body that
// does not hold it.
std::optional<PollResult> DecodeConditionItem(std::span<const std::uint8_t> body);

// Reads the selected printer into `status` and `condition` (the caller
// passes the current values; a poll that fails early leaves what it set).
void StatusPoll(PrinterAccess& access, MonitorState& state, ResultCode& status, std::int32_t& condition);

// The poll into the state's current values.
inline void StatusPoll(PrinterAccess& access, MonitorState& state) {
  StatusPoll(access, state, state.currentStatus, state.currentCondition);
}

}  // namespace zk::statmon
