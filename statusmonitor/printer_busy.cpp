/*
 * Decides whether the selected printer is busy: over USB by reading its card position, over the
 * network by a full status poll; any exception from binding or the calls counts as busy.
 */
#include "statusmonitor/printer_busy.h"

#include <array>
#include <exception>

#include "statusmonitor/status_poll.h"
#include "statusmonitor/status_table.h"

namespace zk::statmon {
namespace {

constexpr std::size_t kPositionSize = 8;
constexpr std::uint8_t kCardAtRestBit = 0x04;

bool UsbBusy(PrinterAccess& access, MonitorState& state) {
  std::array<BYTE, kPositionSize> position{};
  const ResultCode r =
      ZK_STATMON_ENTRY(access.Usb(), ZKCMD_ReadPosition)(state.usbSlot, state.usbTarget, position.data());
  if (r == kResultSuccess) return (position[0] & kCardAtRestBit) == 0;
  // A positive result, the library's try-again answer, counts as busy, as do the two offline
  // codes; any other failure counts as not busy.
  return r > 0 || r == kOfflineA || r == kOfflineB;
}

bool NetBusy(PrinterAccess& access, MonitorState& state) {
  if (state.printerCount == 0) return true;
  StatusPoll(access, state);
  const StatusSeverity severity = state.currentStatus < 0 ? SeverityOf(state.currentStatus) : kSeverityNone;
  if (severity >= kSeverityShowWindow) return true;
  // With no busy severity and no condition the printer is idle; otherwise it is busy unless its
  // condition is one ConditionTakesSettings lists.
  if (severity != kSeverityBusy && state.currentCondition == 0) return false;
  return !ConditionTakesSettings(state.currentCondition);
}

}  // namespace

bool ConditionTakesSettings(std::int32_t condition) {
  return condition == 7 || (condition >= 50 && condition <= 57) || condition == 59 || condition == 70 ||
         condition == 71;
}

bool PrinterBusy(PrinterAccess& access, MonitorState& state) {
  try {
    switch (state.connection) {
      case ConnectionKind::kUsb: return UsbBusy(access, state);
      case ConnectionKind::kNetwork: return NetBusy(access, state);
      case ConnectionKind::kNone: return false;
    }
  } catch (const std::exception&) {
    return true;
  }
  return false;
}

}  // namespace zk::statmon
