// The USB front's script of faults: what to answer instead of the normal
// completion on the n-th command with a given operation code. Chosen by
// command and occurrence, never by time.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace zk::emu {

enum class UsbFaultAction {
  kStatus4,          // completed with error, no host or target status
  kHostStatus,       // completed with error, host status `value`
  kTargetStatus,     // completed, target status `value` (8 busy, 0x18, ...)
  kSense,            // CHECK CONDITION with the 24-bit sense `value`
  kNeverComplete,    // accepted, then nothing until it is aborted
  kCompleteAtOnce,   // the normal answer, before the send returns
};

struct UsbFault {
  std::uint8_t opcode = 0;
  std::uint32_t occurrence = 1;  // counted from 1 per operation code
  UsbFaultAction action = UsbFaultAction::kStatus4;
  std::uint32_t value = 0;
};

// usb:OPCODE:OCCURRENCE:ACTION with OPCODE in hex and ACTION one of status4,
// host=HEX, target=HEX, sense=KKAAQQ (hex), never, atonce.
std::optional<UsbFault> ParseUsbFault(std::string_view text);

std::string_view UsbFaultSyntaxHelp();

}  // namespace zk::emu
