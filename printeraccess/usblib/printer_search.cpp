/*
 * Finds and checks printers through the port manager. AdapterCount reads the number of host
 * adapters from the manager's support word, and CheckPrinterModel sends a standard INQUIRY to one
 * address. ScanFrom walks addresses with that check, and PrinterPresent builds on the count and
 * the check; PollStatus, when the target is free, runs the presence test, then reads the status
 * log page. Unit attention and try-again answers are asked again a bounded number of times taken
 * from repeat_bounds.
 */
#include "printeraccess/usblib/printer_search.h"

#include <array>

#include "platform/clock/clock.h"
#include "printeraccess/common/mode_pages.h"
#include "printeraccess/usblib/data_in.h"
#include "printeraccess/usblib/port_manager_binding.h"
#include "printeraccess/usblib/repeat_bounds.h"
#include "printeraccess/usblib/target_state.h"
#include "printeraccess/usblib/usblib_exports.h"

namespace zk::usb {
namespace {

constexpr std::uint32_t kSupportCompleted = 0x01;
constexpr std::uint8_t kUnitAttentionKey = 0x06;

// The sense key is taken from bits 16 and up of the sense value, and key 6 means unit attention.
bool IsUnitAttention(ResultCode result) { return IsSenseError(result) && (SenseOf(result) >> 16) == kUnitAttentionKey; }

}  // namespace

std::optional<std::int32_t> AdapterCount() {
  const PortManager* manager = LoadedPortManager();
  if (manager == nullptr) return std::nullopt;
  const DWORD info = manager->supportInfo();
  // Bits 8..15 must equal 1 (completed), and bits 0..7 give the adapter count. For example, 0x0102
  // yields 2 adapters.
  if (((info >> 8) & 0xFF) != kSupportCompleted) return std::nullopt;
  return static_cast<std::int32_t>(info & 0xFF);
}

ResultCode CheckPrinterModel(std::int32_t hostAdapter, std::int32_t target) {
  // A target whose busy mark is taken gets no INQUIRY and reports kResultTargetHeld.
  if (IsTargetBusy(target) != kResultSuccess) return kResultTargetHeld;
  std::array<BYTE, printer::kInquirySize> inquiry{};
  ResultCode result = kResultSuccess;
  // The INQUIRY is repeated only while it answers unit attention. After kModelCheckInquiries such
  // answers, the last one is returned.
  for (int attempt = 0; attempt < kModelCheckInquiries; ++attempt) {
    result = ZKCMD_StandardInquiry(hostAdapter, target, inquiry.data());
    if (!IsUnitAttention(result)) break;
  }
  if (result != kResultSuccess) return result;
  return IsFamilyPrinter(inquiry) ? 1 : 0;
}

ResultCode ScanFrom(UsbPrinterAddress from, UsbPrinterAddress& found) {
  const auto count = AdapterCount();
  if (!count) return kTransportManagerNotReady;
  std::int32_t target = from.target;
  // The first adapter starts at from.target and every later one at target 0. For example, from {1,
  // 5} the scan tries 1:5 up to kMaxUsbTarget, then 2:0. Addresses whose check fails or answers 0
  // are skipped, not reported.
  for (std::int32_t host = from.hostAdapter; host < *count; ++host, target = 0) {
    for (; target <= kMaxUsbTarget; ++target) {
      if (CheckPrinterModel(host, target) > 0) {
        found = {host, target};
        return kResultSuccess;
      }
    }
  }
  return kLibraryNoPrinter;
}

bool PrinterPresent(std::int32_t hostAdapter, std::int32_t target) {
  // The port manager is asked even when the answer is already known: it
  // takes commands only for the adapters it last counted, and a process's
  // first presence test may find the mark taken by another process.
  const auto count = AdapterCount();
  // A held target counts as present before the adapter number is even checked against the count.
  if (IsTargetBusy(target) != kResultSuccess) return true;
  if (!count || *count == 0 || hostAdapter < 0 || hostAdapter >= *count) return false;
  const ResultCode model = CheckPrinterModel(hostAdapter, target);
  // A sense error still counts as present, since a device at the address answered.
  return model > 0 || IsSenseError(model);
}

StatusPoll PollStatus(std::int32_t hostAdapter, std::int32_t target) {
  StatusPoll poll;
  // A free target that fails the presence test yields a timeout with answered left false. A held
  // target skips the test and goes straight to the status read.
  if (IsTargetBusy(target) == kResultSuccess && !PrinterPresent(hostAdapter, target)) {
    poll.error = kTransportTimeout;
    return poll;
  }
  poll.answered = true;
  std::array<BYTE, printer::kStatusLogPageSize> page{};
  ResultCode result = kResultSuccess;
  for (int read = 0; read < kStatusPollReads; ++read) {
    // Pauses come only between reads, so kStatusPollReads reads make at most kStatusPollReads-1
    // pauses.
    if (read > 0) CurrentClock().Sleep(kStatusPollPauseMs);
    result = ZKCMD_LogSense(hostAdapter, target, printer::kStatusLogPageCode, page.data());
    if (!IsTryAgain(result) && !IsUnitAttention(result)) break;
  }
  // A failed read is reported as the error, with answered set and condition left 0.
  if (result != kResultSuccess) {
    poll.error = result;
    return poll;
  }
  const PrinterStatus status = StatusFromLogPage(page);
  poll.error = status.error;
  poll.condition = status.condition;
  return poll;
}

}  // namespace zk::usb
