// The status poll against the emulated printer, over USB and over the
// network, through the x86 libraries loaded by name: conditions and sense
// codes, the rules under which the printer counts as lost, and the network
// failures hidden for three polls.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "emulator/network_printer.h"
#include "emulator/printer_conditions.h"
#include "emulator/usb_printer.h"
#include "platform/clock/fake_clock.h"
#include "printeraccess/common/net_result.h"
#include "printeraccess/common/printer_items.h"
#include "printeraccess/common/usb_commands.h"
#include "printeraccess/netlib/message.h"
#include "printeraccess/netlib/request_messages.h"
#include "statusmonitor/printer_list.h"
#include "statusmonitor/status_poll.h"
#include "statusmonitor/status_table.h"
#include "tests/printeraccess/netlib/emulator_fixture.h"
#include "tests/statusmonitor/printer_fixtures.h"
#include "tests/support/temp_sysroot.h"

namespace zk::statmon {
namespace {

// The door-open sense, as a status result, built from the emulator's own condition value so poll
// results can be compared with it.
constexpr ResultCode kDoorOpen = SenseError(emu::condition::kDoorOpen);

// Poll tests against the USB emulator, with the access object and the monitor state shared by each
// poll.
class UsbPollTest : public UsbPrinterTest {};

TEST_F(UsbPollTest, AReadyPrinterReportsItsCondition) {
  emu::UsbOptions options;
  options.setup.condition = 7;
  Start(std::move(options));
  StatusPoll(access_, state_);
  EXPECT_EQ(state_.currentStatus, 0);
  EXPECT_EQ(state_.currentCondition, 7);
  EXPECT_EQ(state_.printerCount, 1);
}

// An open door is an error whose severity shows the window; once it is closed the next poll
// returns status 0 and condition 0.
TEST_F(UsbPollTest, AnOpenDoorIsReportedAndClosingItBringsReadyBack) {
  Start();
  printer_->State().SetDoorOpen(true);
  StatusPoll(access_, state_);
  EXPECT_EQ(state_.currentStatus, kDoorOpen);
  EXPECT_EQ(SeverityOf(state_.currentStatus), kSeverityShowWindow);
  EXPECT_EQ(state_.printerCount, 1);
  printer_->State().SetDoorOpen(false);
  StatusPoll(access_, state_);
  EXPECT_EQ(state_.currentStatus, 0);
  EXPECT_EQ(state_.currentCondition, 0);
}

TEST_F(UsbPollTest, ASenseOnTestUnitReadyIsTheStatusWhileTheStatusPageSaysReady) {
  emu::UsbOptions options;
  options.faults.push_back({usbcmd::kTestUnitReady, 2, emu::UsbFaultAction::kSense, 0x02D000});
  Start(std::move(options));  // the scan's own TEST UNIT READY is the first
  StatusPoll(access_, state_);
  // The status page is read after the test and overrides it.
  EXPECT_EQ(state_.currentStatus, 0);
  EXPECT_EQ(state_.printerCount, 1);
}

// Unplugging gives a lost code and a printer count of zero, after which polls report
// kLibraryNoPrinter without sending anything.
TEST_F(UsbPollTest, APrinterThatIsGoneDropsTheList) {
  Start();
  printer_->Unplug();
  StatusPoll(access_, state_);
  EXPECT_TRUE(IsLostCode(state_.currentStatus)) << std::hex << state_.currentStatus;
  EXPECT_EQ(state_.printerCount, 0);
  // With the list dropped, a poll touches no printer.
  const auto before = printer_->Commands(usbcmd::kTestUnitReady);
  StatusPoll(access_, state_);
  EXPECT_EQ(state_.currentStatus, kLibraryNoPrinter);
  EXPECT_EQ(state_.currentCondition, 0);
  EXPECT_EQ(printer_->Commands(usbcmd::kTestUnitReady), before);
}

// Two of the transport codes, the transport timeout and the no-printer code count as lost; another
// transport code, a manager that is not ready, door open, success and the network timeout do not.
TEST(LostCodeTest, TheTransportFamiliesNoAnswerAndNoPrinterAreLost) {
  struct Case {
    ResultCode code;
    bool lost;
  };
  const Case cases[] = {
      {NegativeCode(0x02010005u), true}, {NegativeCode(0x02020001u), true}, {kTransportTimeout, true},
      {kLibraryNoPrinter, true},         {NegativeCode(0x02030007u), false}, {kTransportManagerNotReady, false},
      {kDoorOpen, false},                {0, false},                         {kNetTimeout, false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsLostCode(c.code), c.lost) << std::hex << c.code;
}

// Byte 0 names the item and byte 3 holds the condition; with 255 there, the three bytes after it
// carry the sense, so a four-byte item with 255 has no sense to decode and gives nothing.
TEST(ConditionItemTest, DecodesTheConditionAndTheSenseOfAnError) {
  const std::uint8_t ready[] = {1, 6, 4, 9, 0, 0, 0, 0};
  const std::uint8_t error[] = {1, 6, 4, 255, 0x02, 0xD1, 0x00, 0};
  const std::uint8_t shortError[] = {1, 2, 1, 255};
  const std::uint8_t otherItem[] = {10, 2, 1, 3};
  ASSERT_TRUE(DecodeConditionItem(ready));
  EXPECT_EQ(DecodeConditionItem(ready)->condition, 9);
  ASSERT_TRUE(DecodeConditionItem(error));
  EXPECT_EQ(DecodeConditionItem(error)->status, kDoorOpen);
  EXPECT_FALSE(DecodeConditionItem(shortError));
  EXPECT_FALSE(DecodeConditionItem(otherItem));
  EXPECT_FALSE(DecodeConditionItem({}));
}

class NetPollTest : public NetPrinterTest {};

// Over the network a door open is reported through its sense, the condition returns to 0, and the
// fail count stays at 0 because the printer did answer.
TEST_F(NetPollTest, AReadyPrinterReportsItsConditionAndAnOpenDoorItsSense) {
  emu::PrinterOptions options;
  options.setup.condition = 51;
  Start(std::move(options));
  StatusPoll(access_, state_);
  EXPECT_EQ(state_.currentStatus, 0);
  EXPECT_EQ(state_.currentCondition, 51);
  printer_->State().SetDoorOpen(true);
  StatusPoll(access_, state_);
  EXPECT_EQ(state_.currentStatus, kDoorOpen);
  EXPECT_EQ(state_.currentCondition, 0);
  EXPECT_EQ(state_.netFailCount, 0);
}

// Status requests 2 to 5 get no answer, so the first poll succeeds and the next four are silent.
TEST_F(NetPollTest, ThreeSilentPollsKeepThePreviousConditionAndTheFourthDropsTheList) {
  emu::PrinterOptions options;
  options.setup.condition = 7;
  const emu::FaultTrigger onStatus{emu::FaultTrigger::On::kMessage, net::kPrinterRequest, net::kRequestStatus};
  for (std::uint32_t n = 2; n <= 5; ++n) options.faults.push_back({onStatus, n, emu::FaultAction::kSilence});
  Start(std::move(options));
  StatusPoll(access_, state_);
  ASSERT_EQ(state_.currentCondition, 7);
  FakeClock clock;
  // The fake clock is used only from here on, so the first poll's wait ran on the real clock.
  ScopedClock scoped(clock);
  clock.ExpireWaitsAtOnce(true);
  for (int poll = 1; poll <= 3; ++poll) {
    // The condition is set again before each poll, so the check after it shows the silent poll
    // left it alone.
    state_.currentCondition = 7;
    StatusPoll(access_, state_);
    EXPECT_EQ(state_.currentStatus, 0) << poll;
    EXPECT_EQ(state_.currentCondition, 7) << poll;
    EXPECT_EQ(state_.printerCount, 1) << poll;
  }
  StatusPoll(access_, state_);
  EXPECT_EQ(state_.currentStatus, kLibraryNoPrinter);
  EXPECT_EQ(state_.printerCount, 0);
}

// Every silent poll raises netFailCount and a good one resets it to 0, so with poll 4 answered the
// counts are 1, 2, 3, 0, 1, 2, 3 and the printer is never dropped.
TEST_F(NetPollTest, AGoodReplyEndsTheRunOfFailures) {
  const emu::FaultTrigger onStatus{emu::FaultTrigger::On::kMessage, net::kPrinterRequest, net::kRequestStatus};
  emu::PrinterOptions options;
  const std::set<std::uint32_t> silent{1, 2, 3, 5, 6, 7};
  for (std::uint32_t n : silent) options.faults.push_back({onStatus, n, emu::FaultAction::kSilence});
  Start(std::move(options));
  FakeClock clock;
  clock.ExpireWaitsAtOnce(true);
  for (std::uint32_t poll = 1; poll <= 7; ++poll) {
    // A silent poll's wait ends at once; the good one waits for its reply.
    std::optional<ScopedClock> scoped;
    if (silent.contains(poll)) scoped.emplace(clock);
    StatusPoll(access_, state_);
    EXPECT_EQ(state_.currentStatus, 0) << poll;
    EXPECT_EQ(state_.printerCount, 1) << poll;
    EXPECT_EQ(state_.netFailCount, poll <= 3 ? poll : poll - 4) << poll;
  }
}

TEST_F(NetPollTest, AReplyOfAnotherKindIsNotTakenForTheStatus) {
  const emu::FaultTrigger onStatus{emu::FaultTrigger::On::kMessage, net::kPrinterRequest, net::kRequestStatus};
  // A setting reply with the condition item's bytes in its body.
  const std::vector<std::uint8_t> settingReply{net::kPrinterReply, 0, net::kReplySetting, 0, 0, 0, 0, 1,
                                               0, 0, 0, 0, 0, 0, 0, 0,
                                               printer::status::kCondition, 2, 1, 200};
  emu::PrinterOptions options;
  // It replaces the first status reply, so the very first poll gets it.
  options.faults.push_back({onStatus, 1, emu::FaultAction::kReplaceReply, 0, settingReply});
  Start(std::move(options));
  state_.currentCondition = 3;
  StatusPoll(access_, state_);
  EXPECT_EQ(state_.currentStatus, 0);
  EXPECT_EQ(state_.currentCondition, 3);  // hidden, as a malformed reply
  EXPECT_EQ(state_.netFailCount, 1);
}

// When one of the named libraries cannot be bound, the poll drops the printer list.
TEST_F(NetPollTest, AnUnboundLibraryDropsTheList) {
  Start();
  PrinterAccess missing(waiter_, {u"GMN08CT", u"TKW08UA", u"ZKABSENT"});
  StatusPoll(missing, state_);
  EXPECT_EQ(state_.printerCount, 0);
}

}  // namespace
}  // namespace zk::statmon
