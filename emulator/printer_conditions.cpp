/*
 * Turns the text form of a scripted condition into a ScriptedCondition, and turns a sense back
 * into a name for the log. Two fixed tables drive both directions: kCommands maps command words to
 * device command numbers, and kConditions maps condition words to senses. ParseCondition splits
 * the text at its first two colons and looks each piece up in its table, falling back to a number
 * when the word is not listed. ConditionName reads kConditions the other way round and prints
 * unnamed senses in hex.
 */
#include "emulator/printer_conditions.h"

#include "printeraccess/netlib/request_messages.h"

#include <array>
#include <charconv>
#include <cstdio>

namespace zk::emu {
namespace {

using net::DeviceCommand;

// One table entry: the word used in scripts and the number it stands for.
struct Named {
  std::string_view name;
  std::uint32_t value;
};

constexpr std::array<Named, 11> kCommands{{
    {"tur", static_cast<std::uint32_t>(DeviceCommand::kTestUnitReady)},
    {"position", static_cast<std::uint32_t>(DeviceCommand::kReadPosition)},
    {"rezero", static_cast<std::uint32_t>(DeviceCommand::kRezeroUnit)},
    {"load", static_cast<std::uint32_t>(DeviceCommand::kLoadCard)},
    {"move", static_cast<std::uint32_t>(DeviceCommand::kMoveCard)},
    {"film", static_cast<std::uint32_t>(DeviceCommand::kPrintOnFilm)},
    {"transfer", static_cast<std::uint32_t>(DeviceCommand::kPrintOnCard)},
    {"read-magnetic", static_cast<std::uint32_t>(DeviceCommand::kReadMagnetic)},
    {"write-magnetic", static_cast<std::uint32_t>(DeviceCommand::kWriteMagnetic)},
    {"ic", static_cast<std::uint32_t>(DeviceCommand::kIcControl)},
    {"security", static_cast<std::uint32_t>(DeviceCommand::kSecurityPrint)},
}};

constexpr std::array<Named, 5> kConditions{{
    {"power-save", condition::kPowerSave},
    {"door-open", condition::kDoorOpen},
    {"ribbon-out", condition::kRibbonOut},
    {"film-out", condition::kFilmOut},
    {"card-jam", condition::kCardJam},
}};

// Accepts the text only when from_chars consumes all of it, it is not empty and the value is at
// most max. A sign, a "0x" prefix, trailing text or a value past 32 bits gives nullopt. For
// example, "300" with max 0xFF gives nullopt, so a command number must fit one byte.
std::optional<std::uint32_t> Number(std::string_view text, int base, std::uint32_t max) {
  std::uint32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (error != std::errc() || end != text.data() + text.size() || text.empty() || value > max) return std::nullopt;
  return value;
}

// Linear search by exact, case-sensitive name; the first match wins, and nullopt comes back when
// no entry has the name.
template <std::size_t N>
std::optional<std::uint32_t> Find(const std::array<Named, N>& table, std::string_view name) {
  for (const Named& n : table) {
    if (n.name == name) return n.value;
  }
  return std::nullopt;
}

}  // namespace

std::optional<ScriptedCondition> ParseCondition(std::string_view text) {
  const auto first = text.find(':');
  if (first == std::string_view::npos) return std::nullopt;
  // Only the first two colons split the text, so any further colon stays in the condition part and
  // makes its lookup fail. Example: "load:2:card-jam*3" gives command "load", occurrence "2" and
  // condition "card-jam*3".
  const auto second = text.find(':', first + 1);
  if (second == std::string_view::npos) return std::nullopt;
  const std::string_view command = text.substr(0, first);
  const std::string_view occurrence = text.substr(first + 1, second - first - 1);
  std::string_view what = text.substr(second + 1);

  ScriptedCondition c;
  auto id = Find(kCommands, command);
  // A listed word wins; any other digit string is taken as a raw command number from 0 to 255.
  if (!id) id = Number(command, 10, 0xFF);
  if (!id) return std::nullopt;
  c.command = static_cast<std::uint8_t>(*id);
  const auto n = Number(occurrence, 10, 0xFFFFFFFF);
  // Occurrences count from 1, so 0 is refused.
  if (!n || *n == 0) return std::nullopt;
  c.occurrence = *n;
  // Text after '*' is how many device commands the condition answers; without it the default of 1
  // stays. "card-jam*3" gives 3 commands and leaves "card-jam" to look up. A count of 0 is
  // refused.
  if (const auto star = what.find('*'); star != std::string_view::npos) {
    const auto count = Number(what.substr(star + 1), 10, 0xFFFFFFFF);
    if (!count || *count == 0) return std::nullopt;
    c.commands = *count;
    what = what.substr(0, star);
  }
  std::optional<std::uint32_t> sense = Find(kConditions, what);
  // "sense=" takes up to six hex digits with no prefix. A sense of 0 is refused, because a zero
  // sense means no condition.
  if (!sense && what.starts_with("sense=")) sense = Number(what.substr(6), 16, 0xFFFFFF);
  if (!sense || *sense == 0) return std::nullopt;
  c.sense = *sense;
  return c;
}

// A sense listed in kConditions gives its word. Any other sense is printed as six uppercase hex
// digits, for example 0x3A0000 gives "sense=3A0000", which ParseCondition reads back as the same
// sense.
std::string ConditionName(std::uint32_t sense) {
  for (const Named& n : kConditions) {
    if (n.value == sense) return std::string(n.name);
  }
  char text[16];
  std::snprintf(text, sizeof text, "sense=%06X", sense);
  return text;
}

}  // namespace zk::emu
