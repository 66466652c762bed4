/*
 * Checks ParseUsbFault against a table of texts of the form usb:opcode:occurrence:action. A
 * readable text gives a fault whose opcode, occurrence, action and value must each match, and
 * anything else gives none. The opcode is read as hex ("4d" gives 0x4D). Actions are plain
 * keywords or keyword=hex.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "emulator/usb_faults.h"

namespace zk::emu {
namespace {

// A null fault marks a text the parser must reject.
struct ParseCase {
  const char* text;
  std::optional<UsbFault> fault;
};

class UsbFaultParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(UsbFaultParse, TextGivesItsFaultOrNone) {
  const auto parsed = ParseUsbFault(GetParam().text);
  // Presence is asserted first, so the field checks below never dereference an empty optional.
  ASSERT_EQ(parsed.has_value(), GetParam().fault.has_value());
  if (!parsed) return;
  EXPECT_EQ(parsed->opcode, GetParam().fault->opcode);
  EXPECT_EQ(parsed->occurrence, GetParam().fault->occurrence);
  EXPECT_EQ(parsed->action, GetParam().fault->action);
  EXPECT_EQ(parsed->value, GetParam().fault->value);
}

// "host=11" gives kHostStatus with value 0x11, and "sense=02D300" carries a three-byte value. The
// rejected texts are: occurrence 0, a three-digit opcode, host=0, a sense over three bytes, an
// unknown action, and a missing "usb:" prefix.
INSTANTIATE_TEST_SUITE_P(
    Texts, UsbFaultParse,
    ::testing::Values(ParseCase{"usb:00:1:status4", UsbFault{0x00, 1, UsbFaultAction::kStatus4, 0}},
                      ParseCase{"usb:12:3:host=11", UsbFault{0x12, 3, UsbFaultAction::kHostStatus, 0x11}},
                      ParseCase{"usb:00:2:target=18", UsbFault{0x00, 2, UsbFaultAction::kTargetStatus, 0x18}},
                      ParseCase{"usb:4d:1:sense=02D300", UsbFault{0x4D, 1, UsbFaultAction::kSense, 0x02D300}},
                      ParseCase{"usb:00:1:never", UsbFault{0x00, 1, UsbFaultAction::kNeverComplete, 0}},
                      ParseCase{"usb:00:1:atonce", UsbFault{0x00, 1, UsbFaultAction::kCompleteAtOnce, 0}},
                      ParseCase{"usb:00:0:status4", std::nullopt},      // occurrences count from 1
                      ParseCase{"usb:100:1:status4", std::nullopt},     // not a byte
                      ParseCase{"usb:00:1:host=0", std::nullopt},       // no host status is no fault
                      ParseCase{"usb:00:1:sense=1000000", std::nullopt},
                      ParseCase{"usb:00:1:later", std::nullopt},
                      ParseCase{"00:1:status4", std::nullopt}));

}  // namespace
}  // namespace zk::emu
