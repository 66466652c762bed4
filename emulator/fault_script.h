// The emulator's script of faults: what to do instead of the normal answer on
// the n-th occurrence of a message kind. Faults are chosen by kind and
// occurrence, never by time, so every test sees the same exchange.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zk::emu {

// What a fault waits for: the start of a TCP session (the connect reply), a
// message of one class and code, or any message.
struct FaultTrigger {
  enum class On { kSessionOpen, kMessage, kAnyMessage };
  On on = On::kMessage;
  std::uint8_t messageClass = 0;
  std::uint16_t code = 0;
  friend bool operator==(const FaultTrigger&, const FaultTrigger&) = default;
};

enum class FaultAction {
  kRefuse,        // session open: the connect reply refuses
  kReplyLength,   // the reply goes out `value` bytes long (its header declares a wrong length)
  kReplyClass,    // the reply's class byte becomes `value`
  kSplit,         // the reply goes out in `value` writes
  kJoinWithNext,  // the reply is held and goes out in one write with the next one
  kSilence,       // no reply
  kClose,         // the connection is closed instead of answering
  kReplaceReply,  // `bytes` go out instead of the reply
  kTwice,         // the reply goes out twice
};

struct Fault {
  FaultTrigger trigger;
  std::uint32_t occurrence = 1;  // counted from 1 over the emulator's life
  FaultAction action = FaultAction::kSilence;
  std::uint32_t value = 0;
  std::vector<std::uint8_t> bytes;
};

// One fault from its command-line form KIND:OCCURRENCE:ACTION[=VALUE], KIND
// being connect, announce, keepalive, whoareyou, queue, any or CLASS.CODE (two
// hex numbers), ACTION refuse, length=N, class=HEX, split=N, join, silence,
// twice, close or reply=HEXBYTES. nullopt for anything else.
std::optional<Fault> ParseFault(std::string_view text);

// The help text's description of the form above.
std::string_view FaultSyntaxHelp();

}  // namespace zk::emu
