// The monitors' error tables: for a failing step's code and the job's phase,
// the message put to the user, the port status shown meanwhile and the dialog
// kind. Five tables are searched in order, each comparing its own masked key.
#pragma once

#include "printeraccess/common/result_code.h"

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace zk::portmon {

// Phases of a job: the index into a row's phase flags.
enum class JobPhase : std::uint8_t { kJobStart = 0, kCardFeed = 1, kPrinting = 2, kEncoding = 3 };
inline constexpr std::size_t kPhaseCount = 4;

// The spooler's port status values shown while asking.
namespace port_status {
inline constexpr std::uint32_t kOffline = 1;
inline constexpr std::uint32_t kPaperJam = 2;
inline constexpr std::uint32_t kPaperOut = 3;
inline constexpr std::uint32_t kPaperProblem = 5;
inline constexpr std::uint32_t kNoToner = 6;
inline constexpr std::uint32_t kDoorOpen = 7;
inline constexpr std::uint32_t kUserIntervention = 8;
inline constexpr std::uint32_t kWarmingUp = 11;
inline constexpr std::uint32_t kPowerSave = 12;
}  // namespace port_status

// The longest message a row holds, without its terminator.
inline constexpr std::size_t kErrorMessageChars = 65;

struct ErrorEntry {
  ResultCode code = 0;  // negative
  std::array<std::int32_t, kPhaseCount> phases{};  // 0: the row does not apply in that phase
  std::int32_t dialogKind = 1;
  std::u16string_view message;
  std::uint32_t portStatus = 0;
};

struct ErrorTable {
  char name = 'A';
  std::uint32_t keyMask = 0x7FFFFFFFu;  // applied to the code's magnitude
  // The rows in order, as segments shared between the builds' tables.
  std::span<const std::span<const ErrorEntry>> segments;

  template <class F>
  void ForEachRow(F&& f) const {
    for (const auto& segment : segments) {
      for (const ErrorEntry& row : segment) f(row);
    }
  }
};

// Tables A to E of the build in use, and of each build by name.
std::span<const ErrorTable> BuildErrorTables();
std::span<const ErrorTable> TcpIpErrorTables();
std::span<const ErrorTable> UsbErrorTables();

struct ErrorLookup {
  std::int32_t dialogKind = 1;
  std::u16string_view message;
  std::uint32_t portStatus = port_status::kUserIntervention;
  const ErrorEntry* row = nullptr;  // null: the default answer
};

// The first row, in table order, whose key matches the code and which
// applies in the phase; the default message, status 8 and kind 1 otherwise.
ErrorLookup LookupError(std::span<const ErrorTable> tables, JobPhase phase, ResultCode code);
inline ErrorLookup LookupError(JobPhase phase, ResultCode code) {
  return LookupError(BuildErrorTables(), phase, code);
}

// The message of a code found in no table.
inline constexpr std::u16string_view kOtherErrorMessage = u"その他のエラーです";

}  // namespace zk::portmon
