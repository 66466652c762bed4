// The transport against the emulated printer, through the port manager and
// the device layer of the same build (this file is built for both).
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "platform/clock/fake_clock.h"
#include "printeraccess/usblib/scsi_command.h"
#include "printeraccess/usblib/target_state.h"
#include "printeraccess/usblib/shared_section.h"
#include "platform/codec/little_endian.h"
#include "product/product_build.h"
#include "tests/emulator/zkemu_process.h"
#include "tests/printeraccess/usblib/usb_emulator_fixture.h"

namespace zk::usb {
namespace {

#if defined(ZK_X86_BUILD) && ZK_X86_BUILD
// The x86 build loads the port manager under its x86 file name, any other build under the x64
// name, both taken from the current product build.
const std::u16string kPortManager(product::CurrentBuild().files.usbPortManagerX86);
#else
const std::u16string kPortManager(product::CurrentBuild().files.usbPortManagerX64);
#endif

constexpr std::array<std::uint8_t, 6> kTestUnitReady{0x00, 0, 0, 0, 0, 0};
// Byte 4 is the allocation length, 96, which matches the 96-byte buffer that the inquiry test
// reads into.
constexpr std::array<std::uint8_t, 6> kInquiry{0x12, 0, 0, 0, 96, 0};

class Transport : public test::UsbEmulatorTest {
 protected:
  // The emulated printer is started with the given faults and setup before the port manager is
  // loaded, and the GetASPI32SupportInfo export is kept; a missing export fails the test here.
  void Start(std::vector<emu::UsbFault> faults = {}, emu::PrinterSetup setup = {}) {
    StartPrinter({.faults = std::move(faults), .setup = setup});
    module_ = LoadPortManager(kPortManager.c_str());
    supportInfo_ = reinterpret_cast<DWORD (*)()>(GetProcAddress(module_, "GetASPI32SupportInfo"));
    ASSERT_NE(supportInfo_, nullptr);
  }
  // Tests call this before their first command, because the port manager remembers the adapter
  // count from it; without that call a command is refused, as
  // FirstCommandBeforeAnyScanIsRefusedByThePortManager shows.
  DWORD SupportInfo() { return supportInfo_(); }

  ResultCode Run(std::span<const std::uint8_t> cdb, void* data = nullptr, std::uint32_t length = 0,
                 TransportWaits waits = {}) {
    // The command is always built for host 0 and target 0. A failed block allocation is recorded
    // as a test failure, but the command is still executed.
    ScsiCommand command(0, 0, waits);
    EXPECT_EQ(command.AllocateRequestBlocks(), kResultSuccess);
    return command.ExecuteCommand(0, CdbKind::k6, cdb, data, length);
  }

  // The result of the newest entry of target 0's log.
  std::uint32_t LastLogged() {
    const auto log = CommandLogOf(Section(), 0);
    const std::uint32_t write = le::Load<std::uint32_t>(log, kLogWriteIndexOffset);
    // The write index names the next slot, so the newest entry is the one before it. Adding
    // kLogEntries - 1 instead of subtracting 1 keeps the unsigned value from wrapping at 0: with
    // 100 entries, write 0 gives newest 99.
    const std::uint32_t newest = (write + kLogEntries - 1) % kLogEntries;
    // Entries follow the log header at kLogEntrySize each, and the result word sits at
    // kEntryResultOffset inside an entry.
    return le::Load<std::uint32_t>(log, kLogHeaderSize + newest * kLogEntrySize + kEntryResultOffset);
  }

  // ReachesZkemuInAnotherProcess sets this and the export below without calling Start, because
  // that test has no in-process printer.
  HMODULE module_ = nullptr;
  DWORD (*supportInfo_)() = nullptr;
};

TEST_F(Transport, TestUnitReadyAndInquiryReachThePrinter) {
  Start();
  ASSERT_EQ(SupportInfo(), 0x0101u);
  EXPECT_EQ(Run(kTestUnitReady), kResultSuccess);
  std::array<std::uint8_t, 96> inquiry{};
  EXPECT_EQ(Run(kInquiry, inquiry.data(), inquiry.size()), kResultSuccess);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&inquiry[16]), 6), "ZK-710");
  // The unit versions of the printer's properties: firmware at 32, the
  // laminator it has not got at 44.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&inquiry[32]), 4), "1.00");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&inquiry[44]), 3), "???");
  EXPECT_EQ(printer_->Commands(emu::kOpTestUnitReady), 1u);
  EXPECT_EQ(printer_->Commands(emu::kOpInquiry), 1u);
  // The closing abort of each call names a finished block: the device never hears of it.
  EXPECT_EQ(printer_->Aborts(), 0u);
}

struct StatusCase {
  const char* name;
  emu::UsbFaultAction action;
  std::uint32_t value;
  ResultCode result;
  // This is the word stored in the newest log entry. It need not equal the returned code:
  // TargetBusy returns kResultBusy but logs 1, and an immediate completion logs 0.
  std::uint32_t logged;
};

// Deriving from Transport gives each row the printer, Start, Run and LastLogged.
class StatusTable : public Transport, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(StatusTable, FaultGivesItsResultAndLogEntry) {
  const StatusCase& c = GetParam();
  // The fault hits only the first Test Unit Ready, which is also the only command Run sends here.
  Start({{.opcode = emu::kOpTestUnitReady, .occurrence = 1, .action = c.action, .value = c.value}});
  ASSERT_EQ(SupportInfo(), 0x0101u);
  EXPECT_EQ(Run(kTestUnitReady), c.result);
  EXPECT_EQ(LastLogged(), c.logged);
}

// Each value is carried into the code, for example host status 0x11 becomes 0x02020011, target
// status 0x18 becomes 0x02030018, and sense 062800 becomes 0x01062800. Only qualifier 0 of D3, D4
// and D5 maps to a named not-ready result, so 0x02D301 stays a negative code.
INSTANTIATE_TEST_SUITE_P(
    Faults, StatusTable,
    ::testing::Values(
        StatusCase{"Status4WithoutHostOrTarget", emu::UsbFaultAction::kStatus4, 0, NegativeCode(0x02010004),
                   0x02010004},
        StatusCase{"HostStatus", emu::UsbFaultAction::kHostStatus, 0x11, NegativeCode(0x02020011), 0x02020011},
        StatusCase{"TargetBusy", emu::UsbFaultAction::kTargetStatus, 8, kResultBusy, 1},
        StatusCase{"ReservationConflict", emu::UsbFaultAction::kTargetStatus, 0x18, NegativeCode(0x02030018),
                   0x02030018},
        StatusCase{"NotReadyD3", emu::UsbFaultAction::kSense, 0x02D300, kResultNotReadyD3, 0x0102D300},
        StatusCase{"NotReadyD4", emu::UsbFaultAction::kSense, 0x02D400, kResultNotReadyD4, 0x0102D400},
        StatusCase{"NotReadyD5", emu::UsbFaultAction::kSense, 0x02D500, kResultNotReadyD5, 0x0102D500},
        StatusCase{"UnitAttention", emu::UsbFaultAction::kSense, 0x062800, NegativeCode(0x01062800), 0x01062800},
        StatusCase{"NotReadyOtherQualifier", emu::UsbFaultAction::kSense, 0x02D301, NegativeCode(0x0102D301),
                   0x0102D301},
        StatusCase{"CompletedBeforeTheSendReturns", emu::UsbFaultAction::kCompleteAtOnce, 0, kResultSuccess, 0}),
    [](const auto& test) { return std::string(test.param.name); });

// Every branch of the evaluation, on blocks filled by hand.
struct BlockCase {
  std::uint8_t status;
  std::uint8_t host;
  std::uint8_t target;
  std::array<std::uint8_t, 3> sense;  // key, ASC, ASCQ
  ResultCode result;
};

class BlockEvaluation : public ::testing::TestWithParam<BlockCase> {};

TEST_P(BlockEvaluation, StatusHostTargetAndSenseGiveTheResult) {
  const BlockCase& c = GetParam();
  // The buffer is zeroed and sized to the build's layout, so every byte a row does not set reads
  // as 0.
  std::array<std::uint8_t, kBuildLayout.size> bytes{};
  const RequestBlockView block = ExecuteView(bytes.data());
  block.SetByte(kStatusOffset, c.status);
  block.SetByte(kBuildLayout.hostStatus, c.host);
  block.SetByte(kBuildLayout.targetStatus, c.target);
  // Key, ASC and ASCQ go to bytes 2, 12 and 13 of the sense area, the places fixed-format SCSI
  // sense data uses.
  block.SetByte(kBuildLayout.sense + 2, c.sense[0]);
  block.SetByte(kBuildLayout.sense + 12, c.sense[1]);
  block.SetByte(kBuildLayout.sense + 13, c.sense[2]);
  EXPECT_EQ(EvaluateBlock(block), c.result);
}

// The rows set the order of checks. A host status wins over target status and sense, and target
// status 8 gives kResultBusy whether the status byte is 1 or 4. With nothing else set, any status
// other than 1 is returned in the low byte of 0x020100xx.
INSTANTIATE_TEST_SUITE_P(
    Blocks, BlockEvaluation,
    ::testing::Values(BlockCase{1, 0, 0, {}, kResultSuccess},
                      BlockCase{4, 0, 0, {}, NegativeCode(0x02010004)},
                      BlockCase{1, 0x11, 2, {2, 0xD3, 0}, NegativeCode(0x02020011)},  // host status first
                      BlockCase{4, 0x12, 0, {}, NegativeCode(0x02020012)},
                      BlockCase{1, 0, 8, {}, kResultBusy},
                      BlockCase{4, 0, 8, {}, kResultBusy},
                      BlockCase{1, 0, 0x18, {}, NegativeCode(0x02030018)},
                      BlockCase{1, 0, 2, {2, 0xD3, 0}, kResultNotReadyD3},
                      BlockCase{4, 0, 2, {2, 0xD4, 0}, kResultNotReadyD4},
                      BlockCase{1, 0, 2, {2, 0xD5, 0}, kResultNotReadyD5},
                      BlockCase{1, 0, 2, {6, 0x28, 0}, NegativeCode(0x01062800)},
                      BlockCase{1, 0, 2, {0x72, 0x24, 0}, NegativeCode(0x01722400)},  // key byte taken whole
                      BlockCase{2, 0, 0, {}, NegativeCode(0x02010002)},
                      BlockCase{0x82, 0, 0, {}, NegativeCode(0x02010082)},
                      BlockCase{0, 0, 0, {}, NegativeCode(0x02010000)}));

TEST_F(Transport, CommandThatNeverCompletesIsAbortedOnceAndTimesOut) {
  Start({{.opcode = emu::kOpTestUnitReady, .occurrence = 1, .action = emu::UsbFaultAction::kNeverComplete}});
  ASSERT_EQ(SupportInfo(), 0x0101u);
  {
    FakeClock clock;
    // Waits end at once but still advance the fake clock by their full length, so the test can
    // measure the wait without taking real time.
    clock.ExpireWaitsAtOnce(true);
    const ScopedClock scoped(clock);
    const std::uint64_t before = clock.TickMs();
    EXPECT_EQ(Run(kTestUnitReady, nullptr, 0, {.commandMs = 500}), kTransportTimeout);
    EXPECT_EQ(clock.TickMs() - before, 500u);  // the shortened wait, in fake time
  }
  // Exactly one abort reaches the device, and it names the pending block. Contrast the first test,
  // where the abort that closes a finished call is never heard.
  EXPECT_EQ(printer_->Aborts(), 1u);
  EXPECT_EQ(printer_->AbortsOfPending(), 1u);
  // The timeout is logged as the word 0x02000004.
  EXPECT_EQ(LastLogged(), 0x02000004u);
  // The printer still answers the next command.
  EXPECT_EQ(Run(kTestUnitReady), kResultSuccess);
}

TEST_F(Transport, RequestSenseReportsTheSenseOfTheFailedCommand) {
  Start({{.opcode = emu::kOpTestUnitReady, .occurrence = 1, .action = emu::UsbFaultAction::kSense, .value = 0x062900}});
  ASSERT_EQ(SupportInfo(), 0x0101u);
  EXPECT_EQ(Run(kTestUnitReady), kSenseUnitAttention2900);
  std::array<std::uint8_t, 20> sense{};
  // Request Sense, with allocation length 20 to fit the buffer, reports the sense left by the
  // failed command, with key 6 and ASC 0x29.
  const std::array<std::uint8_t, 6> requestSense{0x03, 0, 0, 0, 20, 0};
  EXPECT_EQ(Run(requestSense, sense.data(), sense.size()), kResultSuccess);
  EXPECT_EQ(sense[2], 0x06);
  EXPECT_EQ(sense[12], 0x29);
}

// The same road to zkemu in a process of its own, with a fault from its
// command line.
TEST_F(Transport, ReachesZkemuInAnotherProcess) {
  // The fault hits only the first command, so the second Test Unit Ready below succeeds. printer_
  // stays null, so TearDown has nothing to stop.
  auto zkemu = test::ZkemuProcess::Start({"--usb", "1", "--fault", "usb:00:1:sense=062800"});
  ASSERT_TRUE(zkemu);
  module_ = LoadPortManager(kPortManager.c_str());
  supportInfo_ = reinterpret_cast<DWORD (*)()>(GetProcAddress(module_, "GetASPI32SupportInfo"));
  ASSERT_EQ(SupportInfo(), 0x0101u);
  EXPECT_EQ(Run(kTestUnitReady), kSenseUnitAttention2800);
  EXPECT_EQ(Run(kTestUnitReady), kResultSuccess);
}

TEST_F(Transport, OpenDoorAnswersWithItsSense) {
  Start({}, {.doorOpen = true});
  ASSERT_EQ(SupportInfo(), 0x0101u);
  // With the door open, the emulator answers with the sense of its door-open condition, returned
  // through SenseError.
  EXPECT_EQ(Run(kTestUnitReady), SenseError(emu::condition::kDoorOpen));
}

TEST_F(Transport, FirstCommandBeforeAnyScanIsRefusedByThePortManager) {
  // If an earlier test in this process has already loaded the port manager and called SupportInfo,
  // the remembered count would not be 0.
  if (GetModuleHandleW(kPortManager.c_str()) != nullptr) GTEST_SKIP() << "needs a process of its own";
  Start();
  // GetASPI32SupportInfo never called in this process: the remembered count is 0.
  EXPECT_EQ(Run(kTestUnitReady), NegativeCode(0x02010082));
  // The refusal happens in the port manager, so the printer never sees the command.
  EXPECT_EQ(printer_->Commands(emu::kOpTestUnitReady), 0u);
}

TEST_F(Transport, NoPrinterAtTheTargetIsAHostStatus) {
  Start();
  ASSERT_EQ(SupportInfo(), 0x0101u);
  // Unlike Run, this command is built with 5 in place of the second 0, and the result is host
  // status 0x11.
  ScsiCommand command(0, 5);
  ASSERT_EQ(command.AllocateRequestBlocks(), kResultSuccess);
  EXPECT_EQ(command.ExecuteCommand(0, CdbKind::k6, kTestUnitReady, nullptr, 0), NegativeCode(0x02020011));
}

TEST_F(Transport, BusyMarkIsReleasedOnlyByTheCommandThatTookIt) {
  Start({{.opcode = emu::kOpTestUnitReady, .occurrence = 1, .action = emu::UsbFaultAction::kNeverComplete}});
  ASSERT_EQ(SupportInfo(), 0x0101u);
  // This process takes target 0's mark itself before the command runs.
  ASSERT_EQ(TakeTargetSlot(0, 0x31), kResultSuccess);
  {
    FakeClock clock;
    clock.ExpireWaitsAtOnce(true);
    const ScopedClock scoped(clock);
    ScsiCommand command(0, 0, {.commandMs = 10});
    ASSERT_EQ(command.AllocateRequestBlocks(), kResultSuccess);
    // With false, the timed-out command leaves the mark taken above in place. The taker below
    // passes true, succeeds, and the mark is free afterwards.
    EXPECT_EQ(command.ExecuteCommand(0, CdbKind::k6, kTestUnitReady, nullptr, 0, false), kTransportTimeout);
  }
  EXPECT_EQ(IsTargetBusy(0), kResultTargetHeld);
  ScsiCommand taker(0, 0);
  ASSERT_EQ(taker.AllocateRequestBlocks(), kResultSuccess);
  EXPECT_EQ(taker.ExecuteCommand(0, CdbKind::k6, kTestUnitReady, nullptr, 0, true), kResultSuccess);
  EXPECT_EQ(IsTargetBusy(0), kResultSuccess);
}

// A printer replaced on the same device socket (unplugged and plugged
// again) is found at once: the layer does not send into the old link.
TEST_F(Transport, PrinterStartedAgainOnTheSameSocketIsReachedAtOnce) {
  Start();
  ASSERT_EQ(SupportInfo(), 0x0101u);
  ASSERT_EQ(Run(kTestUnitReady), kResultSuccess);
  // Each restart brings up a fresh emulated printer that counts only its own commands, so exactly
  // one Test Unit Ready is expected per round. The scan is repeated before each command.
  for (int restart = 0; restart < 20; ++restart) {
    SCOPED_TRACE(restart);
    printer_->Stop();
    StartPrinter();
    ASSERT_EQ(SupportInfo(), 0x0101u);
    ASSERT_EQ(Run(kTestUnitReady), kResultSuccess);
    EXPECT_EQ(printer_->Commands(emu::kOpTestUnitReady), 1u);
  }
}

}  // namespace
}  // namespace zk::usb
