// The status monitor's table of result codes: each known code with the
// severity that drives the main window and the message the user reads.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "printeraccess/common/result_code.h"

namespace zk::statmon {

// 0 no alert, 1 information, 2 moving or printing, 3 the operator must
// act (brings the hidden window up), 4 failure (also an error box).
using StatusSeverity = std::int16_t;
inline constexpr StatusSeverity kSeverityNone = 0;
inline constexpr StatusSeverity kSeverityBusy = 2;
inline constexpr StatusSeverity kSeverityShowWindow = 3;
inline constexpr StatusSeverity kSeverityErrorBox = 4;

struct StatusEntry {
  ResultCode code;
  StatusSeverity severity;
  std::u16string_view message;
};

inline constexpr std::size_t kStatusTableRows = 83;

// The program's own code for a network reply that carries another request
// number.
inline constexpr ResultCode kReplyNumberMismatch = -16;

// The rows in search order: the first row with a code wins.
std::span<const StatusEntry> StatusTable();

// 0 for a code of 0 or above; else the exact row, else the family row
// (the negated high half of the code's magnitude), else 0.
StatusSeverity SeverityOf(ResultCode code);

// The message of a code, as the user reads it. A network error reply (-1)
// is worded by the printer's sense bytes in `netError`.
std::u16string MessageOf(ResultCode code, std::int32_t netError);

// A failed step as the user reads it: the step's text, a carriage return,
// "詳細：" and the code's message.
std::u16string FailureText(std::u16string_view step, ResultCode code, std::int32_t netError);

}  // namespace zk::statmon
