/*
 * Parses one fault line of the form usb:OPCODE:OCCURRENCE:ACTION into a UsbFault, and supplies
 * help text describing that syntax. The line is split at its first two colons, and everything
 * after the second is the action: either a bare word or name=HEX. Any part out of range or not
 * recognised makes the whole line give nullopt.
 */
#include "emulator/usb_faults.h"

#include <charconv>

namespace zk::emu {
namespace {

// Accepts only text made wholly of digits in the given base. Empty text, trailing characters or a
// value too big for 32 bits give nullopt.
std::optional<std::uint32_t> Number(std::string_view text, int base) {
  std::uint32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

std::optional<UsbFault> ParseUsbFault(std::string_view text) {
  constexpr std::string_view kPrefix = "usb:";
  if (!text.starts_with(kPrefix)) return std::nullopt;
  text.remove_prefix(kPrefix.size());
  const auto first = text.find(':');
  // Without a second colon there is no action, so usb:1A:2 is refused.
  const auto second = first == std::string_view::npos ? first : text.find(':', first + 1);
  if (second == std::string_view::npos) return std::nullopt;
  const auto opcode = Number(text.substr(0, first), 16);
  const auto occurrence = Number(text.substr(first + 1, second - first - 1), 10);
  // The opcode must fit in a byte, and occurrences count from 1, so occurrence 0 is refused.
  if (!opcode || *opcode > 0xFF || !occurrence || *occurrence == 0) return std::nullopt;
  UsbFault fault{static_cast<std::uint8_t>(*opcode), *occurrence};
  const std::string_view action = text.substr(second + 1);
  const auto equals = action.find('=');
  const std::string_view name = action.substr(0, equals);
  // A bare word must be one of the three names; status4=5 goes to the valued branch and is refused
  // there.
  if (equals == std::string_view::npos) {
    if (name == "status4") fault.action = UsbFaultAction::kStatus4;
    else if (name == "never") fault.action = UsbFaultAction::kNeverComplete;
    else if (name == "atonce") fault.action = UsbFaultAction::kCompleteAtOnce;
    else return std::nullopt;
    return fault;
  }
  const auto value = Number(action.substr(equals + 1), 16);
  if (!value) return std::nullopt;
  fault.value = *value;
  // Each valued action bounds its value: host status from 1 to 0xFF, target status up to 0xFF,
  // sense up to 24 bits. For example, usb:2A:3:sense=012345 gives opcode 0x2A, third occurrence,
  // sense 0x012345.
  if (name == "host" && *value <= 0xFF && *value != 0) fault.action = UsbFaultAction::kHostStatus;
  else if (name == "target" && *value <= 0xFF) fault.action = UsbFaultAction::kTargetStatus;
  else if (name == "sense" && *value <= 0xFFFFFF) fault.action = UsbFaultAction::kSense;
  else return std::nullopt;
  return fault;
}

std::string_view UsbFaultSyntaxHelp() {
  return "  usb:OPCODE:OCCURRENCE:ACTION   on the OCCURRENCE-th USB command OPCODE (hex) do ACTION\n"
         "    ACTION  status4       complete with error and no host or target status\n"
         "            host=HEX      complete with error and this host status\n"
         "            target=HEX    complete with this target status (8 busy, 18 ...)\n"
         "            sense=KKAAQQ  CHECK CONDITION with this sense (hex)\n"
         "            never         never complete (until aborted)\n"
         "            atonce        complete before the send returns\n";
}

}  // namespace zk::emu
