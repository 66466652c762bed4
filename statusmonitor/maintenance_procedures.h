// The maintenance tab's printer procedures over USB: the test print and the
// firmware download, each under the retry rule, and the check of a
// firmware file's name and presence.
#pragma once

#include <cstdint>
#include <string_view>

#include "statusmonitor/monitor_state.h"
#include "statusmonitor/printer_access.h"

namespace zk::statmon {

inline constexpr std::int32_t kDiagnosticSelfTest = 1;
inline constexpr std::int32_t kPatternOneSide = 15;
inline constexpr std::int32_t kPatternBothSides = 31;

// SEND DIAGNOSTIC of one test card: side 1 prints both sides, any other
// value one side. The last result.
ResultCode TestPrint(PrinterAccess& access, const MonitorState& state, int side);

// The firmware file at `path` to the selected printer, up to three tries.
ResultCode FirmwareDownload(PrinterAccess& access, const MonitorState& state, std::u16string_view path);

// What the name of a firmware file says before the file is looked at.
enum class FirmwareName {
  kMissing,     // empty or blank
  kBadName,     // no full stop followed by exactly three characters at the end
  kWellFormed,
};
FirmwareName FirmwareNameOf(std::u16string_view path);

// Whether the file can be opened for reading.
enum class FileOpen {
  kOpened,
  kNotFound,  // no such file in a folder that exists
  kFailed,    // no such folder, a folder, a FIFO or device, no access, not a path of a drive
};
FileOpen TryOpenForReading(std::u16string_view path);

}  // namespace zk::statmon
