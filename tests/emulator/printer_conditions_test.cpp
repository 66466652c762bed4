// Scripted conditions: their text form, and the printer running into one at
// the chosen command, answering as many commands as asked, then clearing.
#include <gtest/gtest.h>

#include <string>

#include "emulator/printer_conditions.h"
#include "emulator/printer_setup.h"
#include "emulator/printer_state.h"
#include "printeraccess/netlib/request_messages.h"

namespace zk::emu {
namespace {

using net::DeviceCommand;

// Casts the enum to the raw command byte that both ScriptedCondition and DeviceRequest carry, so
// expectations and requests use the same value.
std::uint8_t Id(DeviceCommand c) { return static_cast<std::uint8_t>(c); }

// A condition reads as command:occurrence:condition with an optional *count, where a missing count
// means 1. Both "film" and "6" give kPrintOnFilm, and "transfer" gives kPrintOnCard. "sense="
// takes hex that must fit three bytes. Occurrence 0, count 0, an unknown condition name, "eject"
// as a command, a sense of 0x1000000 and a missing condition part all give nullopt.
TEST(PrinterConditionsTest, ReadsTheTextForm) {
  const struct {
    const char* text;
    std::optional<ScriptedCondition> expected;
  } cases[] = {
      {"load:1:power-save", ScriptedCondition{Id(DeviceCommand::kLoadCard), 1, condition::kPowerSave, 1}},
      {"film:2:door-open*3", ScriptedCondition{Id(DeviceCommand::kPrintOnFilm), 2, condition::kDoorOpen, 3}},
      {"transfer:1:ribbon-out", ScriptedCondition{Id(DeviceCommand::kPrintOnCard), 1, condition::kRibbonOut, 1}},
      {"6:4:card-jam", ScriptedCondition{Id(DeviceCommand::kPrintOnFilm), 4, condition::kCardJam, 1}},
      {"tur:1:sense=02D100", ScriptedCondition{Id(DeviceCommand::kTestUnitReady), 1, 0x02D100, 1}},
      {"load:0:power-save", std::nullopt},
      {"load:1:sleepy", std::nullopt},
      {"eject:1:door-open", std::nullopt},
      {"load:1:door-open*0", std::nullopt},
      {"load:1:sense=1000000", std::nullopt},
      {"load:1", std::nullopt},
  };
  // Streaming the text names the failing case in the test output.
  for (const auto& c : cases) EXPECT_EQ(ParseCondition(c.text), c.expected) << c.text;

  std::string problem;
  // Each "at" line adds one condition to the setup, and one unreadable occurrence fails the whole
  // parse.
  const auto setup = ParsePrinterSetup("at = load:1:power-save\nat = film:2:door-open*2\n", problem);
  ASSERT_TRUE(setup) << problem;
  EXPECT_EQ(setup->conditions.size(), 2u);
  EXPECT_FALSE(ParsePrinterSetup("at = film:x:door-open\n", problem));
}

TEST(PrinterConditionsTest, ComesAtItsCommandAndClears) {
  PrinterSetup setup;
  // Door open comes at the second film print and answers two commands; power save comes at the
  // second card load, with a count of 5.
  setup.conditions = {{Id(DeviceCommand::kPrintOnFilm), 2, condition::kDoorOpen, 2},
                      {Id(DeviceCommand::kLoadCard), 2, condition::kPowerSave, 5}};
  PrinterState printer(setup);
  const auto run = [&](DeviceCommand c, std::uint8_t parameter = 0) {
    DeviceRequest r;
    r.command = Id(c);
    r.parameter = parameter;
    return printer.Execute(r).sense;
  };
  // Only the second load is scripted, so this first load answers 0.
  EXPECT_EQ(run(DeviceCommand::kLoadCard), 0u);
  EXPECT_EQ(run(DeviceCommand::kPrintOnFilm, 8), 0u);
  // The second film print opens the door: it and the next command see it.
  EXPECT_EQ(run(DeviceCommand::kPrintOnFilm, 8), condition::kDoorOpen);
  // Between commands, Sense() reports the condition that is still in force.
  EXPECT_EQ(printer.Sense(), condition::kDoorOpen);
  EXPECT_EQ(run(DeviceCommand::kTestUnitReady), condition::kDoorOpen);
  // The count of 2 is spent by the film print and one TEST UNIT READY, so the third command sees
  // no condition.
  EXPECT_EQ(run(DeviceCommand::kTestUnitReady), 0u);
  EXPECT_EQ(printer.Sense(), 0u);
  // Power save lasts until a rezero wakes the printer.
  EXPECT_EQ(run(DeviceCommand::kMoveCard, 4), 0u);
  EXPECT_EQ(run(DeviceCommand::kLoadCard), condition::kPowerSave);
  EXPECT_EQ(run(DeviceCommand::kTestUnitReady), condition::kPowerSave);
  // By here the count of 5 has answered only two commands, yet the rezero already answers 0.
  EXPECT_EQ(run(DeviceCommand::kRezeroUnit), 0u);
  // This is the third load, so the spent condition does not come back.
  EXPECT_EQ(run(DeviceCommand::kLoadCard), 0u);
}

}  // namespace
}  // namespace zk::emu
