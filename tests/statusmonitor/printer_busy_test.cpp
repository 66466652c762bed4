// The busy test before a settings write, against the emulated printer: the
// card position and offline states over USB, the severity and condition
// rule over the network; and the path text the USB library takes.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "emulator/network_printer.h"
#include "emulator/usb_printer.h"
#include "printeraccess/common/usb_commands.h"
#include "statusmonitor/printer_busy.h"
#include "statusmonitor/printer_list.h"
#include "statusmonitor/text_routines.h"
#include "tests/printeraccess/netlib/emulator_fixture.h"
#include "tests/statusmonitor/printer_fixtures.h"
#include "tests/support/temp_sysroot.h"

namespace zk::statmon {
namespace {

class UsbBusyTest : public UsbPrinterTest {};

// The faults hit the second to fifth position reads: two sense answers, a target status of 0x08
// and another sense answer, and the table below expects the first three of these to count as busy
// and the last one not.
TEST_F(UsbBusyTest, OfflineAndTryAgainAreBusyOtherErrorsAreNot) {
  using emu::UsbFaultAction;
  Start({.faults = {
      {usbcmd::kReadPosition, 2, UsbFaultAction::kSense, 0x02DC00},
      {usbcmd::kReadPosition, 3, UsbFaultAction::kSense, 0x02DD00},
      {usbcmd::kReadPosition, 4, UsbFaultAction::kTargetStatus, 0x08},
      {usbcmd::kReadPosition, 5, UsbFaultAction::kSense, 0x039100},
  }});
  // Each PrinterBusy call is expected to send one position read, so expected[i] pairs with read
  // i+1; reads 1 and 6 carry no fault and are idle.
  const bool expected[] = {false, true, true, true, false, false};
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(PrinterBusy(access_, state_), expected[i]) << "read " << i + 1;
  }
}

TEST(NetBusyRuleTest, ConditionsThatTakeSettings) {
  // The whole 0 to 255 range is checked, so any condition the rule takes beyond the listed ones
  // fails the test.
  for (int condition = 0; condition <= 255; ++condition) {
    const bool takes = condition == 7 || (condition >= 50 && condition <= 57) || condition == 59 ||
                       condition == 70 || condition == 71;
    EXPECT_EQ(ConditionTakesSettings(condition), takes) << condition;
  }
}

class NetBusyTest : public test::TempSysrootTest {
 protected:
  // Starts a fresh network printer for each call, with the condition set before start and the door
  // set on the running printer; on a failed start the EXPECT has already failed the test and false
  // is returned.
  bool BusyWith(std::uint8_t condition, bool doorOpen = false) {
    emu::PrinterOptions options;
    options.setup.condition = condition;
    std::string problem;
    auto printer = test::StartSettingsPrinter(std::move(options), problem);
    EXPECT_TRUE(printer) << problem;
    if (!printer) return false;
    printer->State().SetDoorOpen(doorOpen);
    // Each call gets its own MonitorState, while access_ is shared by all calls.
    MonitorState state;
    SelectNetPrinter(state, *printer);
    const bool busy = PrinterBusy(access_, state);
    printer->Stop();
    return busy;
  }

  ClockWaiter waiter_;
  PrinterAccess access_{waiter_};
};

TEST_F(NetBusyTest, ReadyAndSettingConditionsAreIdleOthersAndOperatorAlertsAreBusy) {
  struct Case {
    std::uint8_t condition;
    bool doorOpen;
    bool busy;
  };
  // The last case keeps condition 0, which alone is idle, and opens the door, so an open door
  // makes the printer busy whatever the condition.
  const Case cases[] = {{0, false, false}, {7, false, false}, {57, false, false}, {71, false, false},
                        {5, false, true},  {58, false, true}, {0, true, true}};
  for (const Case& c : cases) EXPECT_EQ(BusyWith(c.condition, c.doorOpen), c.busy) << int{c.condition};
}

TEST_F(NetBusyTest, NoPrinterIsBusyAndNoneSelectedIsNot) {
  // A network connection with no entry behind it counts as busy, while no connection at all does
  // not.
  MonitorState state;
  state.connection = ConnectionKind::kNetwork;
  EXPECT_TRUE(PrinterBusy(access_, state));
  state.connection = ConnectionKind::kNone;
  EXPECT_FALSE(PrinterBusy(access_, state));
}

TEST(TextRoutinesTest, WideBytesAndCutAtNul) {
  // Each UTF-16 unit goes out low byte first, then two zero bytes end the text: U+30A2 becomes
  // 0xA2, 0x30, and empty text gives only the terminator.
  EXPECT_EQ(TextToWideBytes(u""), (std::vector<std::uint8_t>{0, 0}));
  EXPECT_EQ(TextToWideBytes(u"C:\u30A2"), (std::vector<std::uint8_t>{'C', 0, ':', 0, 0xA2, 0x30, 0, 0}));
  // TextCutAtNul shortens the text at its first NUL and returns the new length; text without one
  // keeps its full length.
  std::u16string text(u"AB\0CD", 5);
  EXPECT_EQ(TextCutAtNul(text), 2);
  EXPECT_EQ(text, u"AB");
  std::u16string whole = u"ABC";
  EXPECT_EQ(TextCutAtNul(whole), 3);
}

}  // namespace
}  // namespace zk::statmon
