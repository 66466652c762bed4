// The fault script's command-line form and the command log's lines.
#include <gtest/gtest.h>

#include "emulator/command_log.h"
#include "emulator/fault_script.h"
#include "printeraccess/netlib/message.h"

namespace zk::emu {
namespace {

// Each form is kind:occurrence:action, with an optional =value after the action.
TEST(FaultScriptTest, ParsesEveryKindAndAction) {
  using On = FaultTrigger::On;
  struct Case {
    const char* text;
    FaultTrigger trigger;
    std::uint32_t occurrence;
    FaultAction action;
    std::uint32_t value;
  };
  // The named kinds map to a trigger. connect is the session open. announce, keepalive, whoareyou
  // and queue are class-0xF2 messages with codes 3, 1, 2 and 4. any is any message. A class.code
  // pair such as f0.6 names class 0xF0, code 6. A class= value is read as hex, so f1 becomes 0xF1.
  const Case cases[] = {
      {"connect:1:refuse", {On::kSessionOpen, 0, 0}, 1, FaultAction::kRefuse, 0},
      {"connect:2:length=71", {On::kSessionOpen, 0, 0}, 2, FaultAction::kReplyLength, 71},
      {"connect:1:class=f1", {On::kSessionOpen, 0, 0}, 1, FaultAction::kReplyClass, 0xF1},
      {"announce:1:join", {On::kMessage, 0xF2, 3}, 1, FaultAction::kJoinWithNext, 0},
      {"keepalive:3:split=3", {On::kMessage, 0xF2, 1}, 3, FaultAction::kSplit, 3},
      {"whoareyou:1:silence", {On::kMessage, 0xF2, 2}, 1, FaultAction::kSilence, 0},
      {"queue:1:close", {On::kMessage, 0xF2, 4}, 1, FaultAction::kClose, 0},
      {"any:5:close", {On::kAnyMessage, 0, 0}, 5, FaultAction::kClose, 0},
      {"f0.6:1:silence", {On::kMessage, 0xF0, 6}, 1, FaultAction::kSilence, 0},
  };
  for (const Case& c : cases) {
    // Tags every failure inside the loop with the text being parsed.
    SCOPED_TRACE(c.text);
    const auto fault = ParseFault(c.text);
    ASSERT_TRUE(fault);
    EXPECT_EQ(fault->trigger, c.trigger);
    EXPECT_EQ(fault->occurrence, c.occurrence);
    EXPECT_EQ(fault->action, c.action);
    EXPECT_EQ(fault->value, c.value);
  }
  // A reply= value is a run of hex digit pairs that fills bytes rather than value: F30002 becomes
  // 0xF3, 0x00, 0x02.
  const auto reply = ParseFault("whoareyou:1:reply=F30002");
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->bytes, (std::vector<std::uint8_t>{0xF3, 0x00, 0x02}));
}

TEST(FaultScriptTest, RefusesMalformedForms) {
  // Each form is refused: missing fields, occurrence 0, an unknown kind or action, an empty value,
  // length 4 (where 71 is taken), class 0x100 (which does not fit a byte), split 0, an odd or
  // non-hex reply, a class without its code, and non-numeric codes or occurrences.
  for (const char* text : {"", "connect", "connect:1", "connect:0:refuse", "nothing:1:refuse", "connect:1:explode",
                           "connect:1:length=", "connect:1:length=4", "connect:1:class=100", "any:1:split=0",
                           "any:1:reply=F", "any:1:reply=GG", "f0:1:close", "f0.x:1:close", "connect:x:refuse"}) {
    EXPECT_FALSE(ParseFault(text)) << text;
  }
}

TEST(CommandLogTest, OneJsonObjectPerEntryWithoutMessageBytes) {
  LogEntry entry{LogEntry::Direction::kIn, LogEntry::Transport::kUdp, net::kSessionRequest, net::kWhoAreYou, 16, 16,
                 0x88888888, "say \"hi\"\n"};
  // Class and request id are written as hex strings, while code and both lengths are numbers. The
  // note's quotes and newline are dropped rather than escaped, so say "hi" followed by a newline
  // comes out as say hi.
  EXPECT_EQ(ToJson(entry),
            "{\"dir\":\"in\",\"transport\":\"udp\",\"class\":\"0xF2\",\"code\":2,\"length\":16,\"declared\":16,"
            "\"request_id\":\"0x88888888\",\"note\":\"say hi\"}");
}

}  // namespace
}  // namespace zk::emu
