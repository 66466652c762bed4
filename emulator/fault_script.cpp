/*
 * Turns one fault argument into a Fault. ParseFault splits the text at its first two colons, maps
 * the kind to a trigger through Trigger (a fixed name or a hex CLASS.CODE pair), reads the
 * occurrence as a positive decimal, then decodes the action: a bare name, reply with a hex byte
 * string read by HexBytes, or a name with a number checked against that action's range. Each
 * helper answers nullopt for a bad piece, and any nullopt makes the whole fault nullopt.
 * FaultSyntaxHelp supplies the matching help text.
 */
#include "emulator/fault_script.h"

#include <charconv>

#include "printeraccess/netlib/message.h"

namespace zk::emu {

namespace {

template <class T>
std::optional<T> Number(std::string_view text, int base) {
  T value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

std::optional<FaultTrigger> Trigger(std::string_view kind) {
  using On = FaultTrigger::On;
  if (kind == "connect") return FaultTrigger{On::kSessionOpen, 0, 0};
  if (kind == "any") return FaultTrigger{On::kAnyMessage, 0, 0};
  // The named kinds all stand for session requests with a fixed code.
  if (kind == "announce") return FaultTrigger{On::kMessage, net::kSessionRequest, net::kPrintJobAnnouncement};
  if (kind == "keepalive") return FaultTrigger{On::kMessage, net::kSessionRequest, net::kKeepAlive};
  if (kind == "whoareyou") return FaultTrigger{On::kMessage, net::kSessionRequest, net::kWhoAreYou};
  if (kind == "queue") return FaultTrigger{On::kMessage, net::kSessionRequest, net::kQueueStatusQuery};
  const auto dot = kind.find('.');
  if (dot == std::string_view::npos) return std::nullopt;
  // Example: "f0.6" gives class 0xF0 and code 0x0006; "f0." fails on the empty code, and "f0.6.1"
  // fails because the code text is not consumed whole.
  const auto cls = Number<std::uint8_t>(kind.substr(0, dot), 16);
  const auto code = Number<std::uint16_t>(kind.substr(dot + 1), 16);
  if (!cls || !code) return std::nullopt;
  return FaultTrigger{On::kMessage, *cls, *code};
}

std::optional<std::vector<std::uint8_t>> HexBytes(std::string_view hex) {
  // Two characters a byte: "0a1B" gives 0x0A 0x1B, while an empty or odd-length string is refused.
  if (hex.empty() || hex.size() % 2 != 0) return std::nullopt;
  std::vector<std::uint8_t> bytes;
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    // Each pair is parsed alone, so a "0x" prefix fails: from_chars stops at the x and the pair is
    // not consumed whole.
    const auto byte = Number<std::uint8_t>(hex.substr(i, 2), 16);
    if (!byte) return std::nullopt;
    bytes.push_back(*byte);
  }
  return bytes;
}

}  // namespace

std::optional<Fault> ParseFault(std::string_view text) {
  const auto first = text.find(':');
  // With no first colon, second stays npos, so both a missing first and a missing second colon
  // refuse the text.
  const auto second = first == std::string_view::npos ? first : text.find(':', first + 1);
  if (second == std::string_view::npos) return std::nullopt;
  Fault fault;
  const auto trigger = Trigger(text.substr(0, first));
  // The occurrence is the text between the two colons, decimal: "any:3:silence" fires on the third
  // message of any kind.
  const auto occurrence = Number<std::uint32_t>(text.substr(first + 1, second - first - 1), 10);
  // Zero is refused because occurrences are counted from 1.
  if (!trigger || !occurrence || *occurrence == 0) return std::nullopt;
  fault.trigger = *trigger;
  fault.occurrence = *occurrence;

  const std::string_view action = text.substr(second + 1);
  const auto equals = action.find('=');
  const std::string_view name = action.substr(0, equals);
  // Everything after the second colon is the action, further colons included, so "length=8:9"
  // fails when its number is read.
  const std::string_view argument = equals == std::string_view::npos ? std::string_view() : action.substr(equals + 1);
  const bool hasArgument = equals != std::string_view::npos;
  // A bare name takes no value; a bare name given a value, such as "refuse=1", falls through to
  // the numbered actions and is refused there.
  if (!hasArgument) {
    if (name == "refuse") fault.action = FaultAction::kRefuse;
    else if (name == "join") fault.action = FaultAction::kJoinWithNext;
    else if (name == "silence") fault.action = FaultAction::kSilence;
    else if (name == "twice") fault.action = FaultAction::kTwice;
    else if (name == "close") fault.action = FaultAction::kClose;
    else return std::nullopt;
    return fault;
  }
  // reply needs at least one whole hex byte, as HexBytes refuses an empty string.
  if (name == "reply") {
    auto bytes = HexBytes(argument);
    if (!bytes) return std::nullopt;
    fault.action = FaultAction::kReplaceReply;
    fault.bytes = std::move(*bytes);
    return fault;
  }
  // Only class takes its number in hex ("class=ff" is 255); length and split are decimal.
  const bool hex = name == "class";
  const auto value = Number<std::uint32_t>(argument, hex ? 16 : 10);
  if (!value) return std::nullopt;
  fault.value = *value;
  // Ranges: length must reach at least the short header size, class must fit a byte, split must be
  // at least 1; any other name with a value is refused even when the number parsed.
  if (name == "length" && *value >= net::kShortHeaderSize) fault.action = FaultAction::kReplyLength;
  else if (name == "class" && *value <= 0xFF) fault.action = FaultAction::kReplyClass;
  else if (name == "split" && *value >= 1) fault.action = FaultAction::kSplit;
  else return std::nullopt;
  return fault;
}

std::string_view FaultSyntaxHelp() {
  return "  KIND:OCCURRENCE:ACTION   on the OCCURRENCE-th (from 1) message of KIND do ACTION\n"
         "    KIND    connect (the session's connect reply), announce, keepalive, whoareyou,\n"
         "            queue, any (every message counts), or CLASS.CODE in hex (f0.6)\n"
         "    ACTION  refuse        refuse the session (connect)\n"
         "            length=N      send the reply N bytes long\n"
         "            class=HEX     send the reply with another class byte\n"
         "            split=N       send the reply in N writes\n"
         "            join          hold the reply and send it with the next one in one write\n"
         "            silence       send no reply\n"
         "            twice         send the reply twice\n"
         "            close         close the connection instead of answering\n"
         "            reply=HEX     send these bytes instead of the reply\n";
}

}  // namespace zk::emu
