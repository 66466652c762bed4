// The emulator's scripted conditions: the printer runs into one (power save,
// door open, ribbon out, card jam, or any sense) at the n-th time a device
// command comes, whichever front brought it. The condition answers that
// command and, when asked, a number of the commands after it, then clears
// as the operator would have cleared it. Chosen by command and occurrence,
// never by time, so every run sees the same exchange.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zk::emu {

// Senses of the conditions by name.
namespace condition {
inline constexpr std::uint32_t kPowerSave = 0x02FD00;  // not ready, power save
inline constexpr std::uint32_t kDoorOpen = 0x02D100;   // not ready, printer door open
inline constexpr std::uint32_t kRibbonOut = 0x42B200;  // ink ribbon used up
inline constexpr std::uint32_t kFilmOut = 0x42A200;    // re-transfer film used up
inline constexpr std::uint32_t kCardJam = 0x039100;    // card jammed
}  // namespace condition

struct ScriptedCondition {
  std::uint8_t command = 0;      // net::DeviceCommand the condition comes at
  std::uint32_t occurrence = 1;  // that command's n-th time, counted from 1
  std::uint32_t sense = 0;
  std::uint32_t commands = 1;    // device commands it answers, the first one included
  friend bool operator==(const ScriptedCondition&, const ScriptedCondition&) = default;
};

// COMMAND:OCCURRENCE:CONDITION[*COMMANDS], COMMAND being tur, position,
// rezero, load, move, film, transfer, read-magnetic, write-magnetic, ic,
// security or a decimal command number, CONDITION power-save, door-open,
// ribbon-out, film-out, card-jam or sense=KKAAQQ (hex). nullopt otherwise.
std::optional<ScriptedCondition> ParseCondition(std::string_view text);

// The condition's name for the command log ("sense=KKAAQQ" when unnamed).
std::string ConditionName(std::uint32_t sense);

}  // namespace zk::emu
