// The settings transfer against the emulated printer, over USB (the USB
// library, the port manager and the emulator's USB front) and over the
// network (the network library and the emulator's datagram front): each
// tab's reads and writes with the select pages checked as the printer took
// them, the backup after a failed read, the counters' first read and their
// reset, the properties tab's network read and a reply of another request.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "emulator/network_printer.h"
#include "emulator/usb_printer.h"
#include "printeraccess/common/job_info_buffer.h"
#include "printeraccess/common/mode_pages.h"
#include "printeraccess/common/net_result.h"
#include "printeraccess/common/usb_commands.h"
#include "printeraccess/netlib/message.h"
#include "printeraccess/netlib/request_messages.h"
#include "statusmonitor/settings_transfer.h"
#include "tests/statusmonitor/transfer_fixture.h"

namespace zk::statmon {
namespace {

namespace S = printer::setting;
using Bytes = std::vector<std::uint8_t>;

const auto kIdle = IdleAtOnce;

// Fixture that runs the settings transfer against the USB emulator, with helpers to start a
// printer that keeps every command, to collect the pages sent by MODE SELECT and to read a value
// from the printer's saved settings.
class UsbTransferTest : public TransferTest<UsbPrinterTest> {
 protected:
  // The printer keeps every command's data out; its network page's unnamed
  // bytes are a pattern and its name fills the name field.
  void StartKeeping(emu::UsbOptions options = {}) {
    // Each unnamed byte gets its own value, 0x40 at index 0 and 0x45 at index 5, so a byte sent
    // from the wrong offset would not match the pattern when a network page is checked.
    for (std::size_t i = 0; i < options.setup.networkPageRest.size(); ++i) {
      options.setup.networkPageRest[i] = static_cast<std::uint8_t>(0x40 + i);
    }
    // The printer's state is built here rather than by Start, so its name is a known ten
    // characters that the network page tests can find in the record and in the sent page.
    options.state = std::make_shared<emu::PrinterState>(options.setup, "ABCDEFGHIJ");
    // Without this, Received() has nothing to return and Selects() would always come back empty.
    options.keepReceived = true;
    Start(std::move(options));
  }
  // The data of every MODE SELECT the printer took, in order.
  std::vector<Bytes> Selects() const {
    // Only commands whose first CDB byte is the MODE SELECT opcode are kept, in the order the
    // printer took them, so index 0 is the first page written.
    std::vector<Bytes> pages;
    for (const auto& command : printer_->Received()) {
      if (command.cdb[0] == usbcmd::kModeSelect) pages.push_back(command.dataOut);
    }
    return pages;
  }
  // Reads the saved set, not the current one, and dereferences the result straight away, so the id
  // must already be present in the printer's saved settings.
  Bytes Setting(std::uint8_t id) { return *printer_->State().Setting(id, emu::SettingSet::kSaved); }
};

// Round trip of the printer settings tab: it reads, edits four fields, writes two pages and reads
// them back, checking that the offsets the record holds no field for return to the printer
// unchanged.
TEST_F(UsbTransferTest, PrinterSettingsTabRoundTripWithTheKeptBytesAtThePrinter) {
  StartKeeping();
  ASSERT_EQ(TabRead(Transferring(), form::kPrinterSettingsTab), 0);
  EXPECT_EQ(Record().retransferTemperature, 3);
  EXPECT_EQ(Record().isoCoercivity, 2);
  // The tab read also fills the version strings, so the printer's version comes from this same
  // read.
  EXPECT_EQ(values_.versions.printer, "1.00");
  Record().buzzer = 1;
  Record().coolingWait = 12;
  Record().isoCoercivity = 1;
  Record().magRetries = 2;
  ASSERT_EQ(TabWrite(Transferring(), form::kPrinterSettingsTab, kIdle), 0);

  const auto pages = Selects();
  // The tab writes as two MODE SELECTs: a 23-byte print settings page and then a 10-byte page.
  ASSERT_EQ(pages.size(), 2u);
  ASSERT_EQ(pages[0].size(), 23u);
  EXPECT_EQ(pages[0][0], printer::kPrintSettingsPageCode);
  EXPECT_EQ(pages[0][20], 255);
  ASSERT_EQ(pages[1].size(), 10u);
  // These offsets of the second page have no record field, so they must still carry 255 as the
  // printer gave them, while the edited fields land in the saved settings checked below.
  for (const std::size_t kept : {3, 4, 5, 6, 8, 9}) EXPECT_EQ(pages[1][kept], 255) << kept;
  EXPECT_EQ(Setting(S::kBuzzer), Bytes{1});
  EXPECT_EQ(Setting(S::kCoolingWait), Bytes{12});
  EXPECT_EQ(Setting(S::kCoercivity), Bytes{1});
  EXPECT_EQ(Setting(S::kMagneticRetries), Bytes{2});
  // Read back, the record shows what was written.
  const SettingsRecord written = Record();
  // The record is cleared before the read, so the match that follows can only come from what the
  // printer returns.
  Record() = {};
  ASSERT_EQ(TabRead(Transferring(), form::kPrinterSettingsTab), 0);
  EXPECT_EQ(Record(), written);
}

// The network page write must carry the full ten-character name and every byte it does not edit
// exactly as the last read of that page returned them.
TEST_F(UsbTransferTest, NetworkPageRoundTripSendsTheFullNameAndTheBytesOfTheLastRead) {
  StartKeeping();
  ASSERT_EQ(TabRead(Transferring(), form::kSelectTab), 0);
  EXPECT_EQ(Record().printerName, "ABCDEFGHIJ");
  EXPECT_EQ(Record().macAddress, (MacBytes{0x00, 0x00, 0x5E, 0x00, 0x53, 0x01}));
  // Another page's read in between changes nothing of what is sent.
  ASSERT_EQ(TabRead(Transferring(), form::kRetransferTab), 0);
  Record().ipAddress = {10, 0, 0, 7};
  ASSERT_EQ(TabWrite(Transferring(), form::kSelectTab, kIdle), 0);

  const auto pages = Selects();
  ASSERT_EQ(pages.size(), 1u);
  const Bytes& page = pages[0];
  ASSERT_EQ(page.size(), 80u);
  // Byte 1 is the mode page length, so it counts the bytes after the first two: 80 − 2 = 78.
  EXPECT_EQ(page[1], 78);
  // The name fills bytes 17 to 26 in full, with no truncation and no terminator inside the field.
  EXPECT_EQ(std::string(page.begin() + 17, page.begin() + 27), "ABCDEFGHIJ");
  // The rest of the page is the pattern from StartKeeping, so byte 27 is 0x40 and byte 79 is 0x40
  // + 52 = 0x74.
  for (std::size_t i = 27; i < 80; ++i) EXPECT_EQ(page[i], 0x40 + (i - 27)) << i;
  EXPECT_EQ(Setting(S::kIpAddress), (Bytes{10, 0, 0, 7}));
  EXPECT_EQ(Setting(S::kPrinterName), (Bytes{'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J'}));
}

// The status tab's read fills the ribbon fields, the levels, the four counters and the job list
// from one setup.
TEST_F(UsbTransferTest, StatusTabReadsTheRibbonTheLevelsTheCountersAndTheJob) {
  emu::UsbOptions options;
  options.setup.ribbonKind = emu::ribbon::kYmckUv;
  options.setup.ribbonRemaining = 321;
  options.setup.ribbonBatch = "R12";
  options.setup.cardLevel = 40;
  // The counters map in order to the total card count, the card count, the head print count and
  // the cleaning count, as the checks below show; the third, 0x80000001, is above 2^31.
  options.setup.counters = {100, 7, 0x80000001, 1000};
  StartKeeping(std::move(options));
  // The job info goes straight into the emulator's job info buffer, where a return of 0 means it
  // was taken, so the read reports one job with this user and document.
  const auto info = printer::EncodeJobInfo({u"alice", u"badge.zkc"});
  ASSERT_EQ(printer_->State().WriteBuffer(printer::kBufferModeData, printer::buffer::kJobInfo, info), 0u);

  ASSERT_EQ(TabRead(Transferring(), form::kStatusTab), 0);
  EXPECT_EQ(Record().ribbonType, emu::ribbon::kYmckUv);
  EXPECT_EQ(Record().ribbonRemaining, 321);
  EXPECT_EQ(Record().ribbonLot, "R12");
  EXPECT_EQ(Record().inkLevel, 40);
  EXPECT_EQ(Record().filmLevel, 8);
  EXPECT_EQ(Record().totalCardCount, 100);
  EXPECT_EQ(Record().cardCount, 7);
  EXPECT_EQ(Record().headPrintCount, 0);  // 2^31 and above do not fit
  EXPECT_EQ(Record().cleaningCount, 1000);
  EXPECT_EQ(values_.jobs.count, 1);
  EXPECT_EQ(values_.jobs.userNames, std::vector<std::u16string>{u"alice"});
  EXPECT_EQ(values_.jobs.documentNames, std::vector<std::u16string>{u"badge.zkc"});
}

TEST_F(UsbTransferTest, AFailedPageReadTakesThePagesFieldsBackFromTheBackup) {
  emu::UsbOptions options;
  // The media tab reads pages 0x23 and 0x28; the re-transfer tab's read of
  // 0x28 after it fails.
  options.faults.push_back({usbcmd::kModeSense, 3, emu::UsbFaultAction::kSense, 0x052400});
  StartKeeping(std::move(options));
  // No MODE SENSE has been sent yet, so the fault's count of 3 lands on the retransfer tab's read
  // and not on a command sent at start.
  ASSERT_EQ(printer_->Commands(usbcmd::kModeSense), 0u);
  ASSERT_EQ(TabRead(Transferring(), form::kMediaTab), 0);
  // A snapshot of the record after a good read, which should match what the backup now holds.
  const SettingsRecord read = Record();
  // The tab edits the record; the read fails.
  Record().retransferTemperature = 0;
  Record().ribbonType = 99;
  Record().ribbonLot = "EDITED";
  // The failed read returns the fault's own sense as its result.
  EXPECT_EQ(TabRead(Transferring(), form::kRetransferTab), SenseError(0x052400));
  // Fields of the failed page, like retransferTemperature and ribbonType, are restored from the
  // backup, while fields of other pages keep their edits.
  EXPECT_EQ(Record().retransferTemperature, read.retransferTemperature);
  EXPECT_EQ(Record().ribbonType, read.ribbonType);
  EXPECT_EQ(Record().ribbonLot, "EDITED");  // not a field of the failed page
  EXPECT_EQ(values_.backup, read);
}

// On the first counters read after a choice, a busy reply leads to one repeat after at least a
// second; on later reads the busy reply is returned without a repeat.
TEST_F(UsbTransferTest, TheFirstCountersReadAfterAChoiceIsRepeatedOnceAfterASecond) {
  emu::UsbOptions options;
  // The first three LOG SENSE commands fail with the same target status, so the first step sees
  // two failures, the second step one, and the third step succeeds.
  for (std::uint32_t n : {1, 2, 3}) options.faults.push_back({usbcmd::kLogSense, n, emu::UsbFaultAction::kTargetStatus, 8});
  options.setup.counters = {5, 4, 3, 2};
  StartKeeping(std::move(options));
  // Nothing has sent LOG SENSE yet, so the fault counts 1 to 3 line up with the steps below.
  ASSERT_EQ(printer_->Commands(usbcmd::kLogSense), 0u);
  values_.firstReadPending = true;
  const std::uint64_t before = CurrentClock().TickMs();
  EXPECT_EQ(CountersStep(Transferring()), 1);  // busy twice
  // Two commands for one step: the first try and its single repeat.
  EXPECT_EQ(printer_->Commands(usbcmd::kLogSense), 2u);
  // The repeat waits at least 1000 ms on the current clock before it is sent.
  EXPECT_GE(CurrentClock().TickMs() - before, 1000u);
  EXPECT_FALSE(values_.firstReadPending);
  // Later reads are not repeated.
  EXPECT_EQ(CountersStep(Transferring()), 1);
  EXPECT_EQ(printer_->Commands(usbcmd::kLogSense), 3u);
  // The fourth LOG SENSE is the first without a fault, so this step returns 0 and stores the
  // counters.
  EXPECT_EQ(CountersStep(Transferring()), 0);
  EXPECT_EQ(Record().totalCardCount, 5);
}

// A failure on the first page does not stop the second: both pages are sent, the result is the
// first failure, and the second page's edit still reaches the saved settings.
TEST_F(UsbTransferTest, ThePrinterSettingsWriteSendsBothPagesAndReportsTheFirstFailure) {
  emu::UsbOptions options;
  options.faults.push_back({usbcmd::kModeSelect, 1, emu::UsbFaultAction::kSense, 0x052600});
  StartKeeping(std::move(options));
  ASSERT_EQ(TabRead(Transferring(), form::kPrinterSettingsTab), 0);
  Record().magRetries = 3;
  EXPECT_EQ(TabWrite(Transferring(), form::kPrinterSettingsTab, kIdle), SenseError(0x052600));
  EXPECT_EQ(Selects().size(), 2u);
  EXPECT_EQ(Setting(S::kMagneticRetries), Bytes{3});
}

// A wait callback that returns false ends the write with 0 and nothing sent; the status,
// properties and other tabs have no write, and the other tab has no read either, so the record
// keeps its edit.
TEST_F(UsbTransferTest, ACancelledWaitAndTheOtherTabWriteNothing) {
  StartKeeping();
  Record().buzzer = 1;
  const SettingsRecord edited = Record();
  EXPECT_EQ(TabWrite(Transferring(), form::kRetransferTab, [] { return false; }), 0);
  for (const int tab : {form::kStatusTab, form::kPropertiesTab, form::kOtherTab}) {
    EXPECT_EQ(TabWrite(Transferring(), tab, kIdle), 0);
  }
  EXPECT_EQ(TabRead(Transferring(), form::kOtherTab), 0);
  EXPECT_TRUE(Selects().empty());
  EXPECT_EQ(Record(), edited);
}

// Over USB the reset clears only the second counter, the card count, and the reread brings that
// zero into the record while the total is unchanged.
TEST_F(UsbTransferTest, CounterResetAndReread) {
  emu::UsbOptions options;
  options.setup.counters = {50, 20, 60, 3};
  StartKeeping(std::move(options));
  ASSERT_EQ(TabRead(Transferring(), form::kStatusTab), 0);
  EXPECT_EQ(Record().cardCount, 20);
  EXPECT_EQ(CounterReset(Transferring()), 0);
  EXPECT_EQ(printer_->State().Counters(), (std::array<std::uint32_t, 4>{50, 0, 60, 3}));
  EXPECT_EQ(CounterReread(Transferring()), 0);
  EXPECT_EQ(Record().cardCount, 0);
  EXPECT_EQ(Record().totalCardCount, 50);
}

TEST_F(UsbTransferTest, PropertiesTabReadsTheVersionsTheUnitsAndTheCounters) {
  emu::UsbOptions options;
  options.setup.firmwareVersion = "7.1";
  options.setup.configNumber = 5;
  options.setup.tableNumber = 0x1A;
  options.setup.laminator1 = true;
  options.setup.magneticEncoder = 2;
  options.setup.contactlessIcEncoder = 3;
  options.setup.counters = {900, 1, 1800, 0};
  StartKeeping(std::move(options));
  ASSERT_EQ(TabRead(Transferring(), form::kPropertiesTab), 0);
  EXPECT_EQ(values_.versions.printer, "7.1");
  EXPECT_EQ(values_.versions.config, 5);
  EXPECT_EQ(values_.versions.table, 0x1A);
  EXPECT_EQ(values_.versions.laminator1, "1.30");
  EXPECT_EQ(values_.versions.laminator2, "???");
  EXPECT_EQ(values_.versions.icUnit, "1.20");
  EXPECT_EQ(Record().magEncoderKind, 2);
  EXPECT_EQ(Record().contactlessIcEncoder, 3);
  EXPECT_EQ(Record().totalCardCount, 900);
  EXPECT_EQ(Record().headPrintCount, 1800);
}

TEST_F(UsbTransferTest, WithNoPrinterNothingIsSent) {
  StartKeeping();
  // Start sends its own commands, so the count is taken first and only what follows is compared.
  const std::size_t before = printer_->Received().size();
  // With the printer count at zero, every tab read and write and both counter calls return 0
  // without any command reaching the printer.
  state_.printerCount = 0;
  for (int tab = 0; tab < static_cast<int>(kTabCount); ++tab) {
    EXPECT_EQ(TabRead(Transferring(), tab), 0);
    EXPECT_EQ(TabWrite(Transferring(), tab, kIdle), 0);
  }
  EXPECT_EQ(CounterReset(Transferring()), 0);
  EXPECT_EQ(CounterReread(Transferring()), 0);
  EXPECT_EQ(printer_->Received().size(), before);
}

// The same transfer checks over the network emulator, where results are followed through the
// shared request number.
class NetTransferTest : public TransferTest<NetPrinterTest> {};

TEST_F(NetTransferTest, PropertiesTabReadsTheVersionsTheUnitsAndTheCounters) {
  emu::PrinterOptions options;
  options.setup.firmwareVersion = "V2";
  options.setup.configNumber = 255;
  options.setup.flipper = false;
  options.setup.magneticEncoder = 1;
  options.setup.contactIcEncoder = 2;
  options.setup.contactlessIcEncoder = 2;
  options.setup.counters = {0x80000000, 1, 4321, 0};
  Start(std::move(options));
  // A value set before the read, so the zero checked below shows the read overwrote it.
  Record().totalCardCount = 17;
  ASSERT_EQ(TabRead(Transferring(), form::kPropertiesTab), 0);
  EXPECT_EQ(values_.versions.printer, "V2");
  EXPECT_EQ(values_.versions.config, 255);
  EXPECT_EQ(values_.versions.flipper, "???");
  EXPECT_EQ(values_.versions.magUnit, "1.10");
  EXPECT_EQ(Record().magEncoderKind, 1);
  EXPECT_EQ(Record().contactIcEncoder, 2);
  EXPECT_EQ(Record().contactlessIcEncoder, 2);
  EXPECT_EQ(Record().totalCardCount, 0);  // 2^31 does not fit
  EXPECT_EQ(Record().headPrintCount, 4321);
  // The properties read leaves the request number at 3, while the counter reset and reread below
  // leave it at 0.
  EXPECT_EQ(state_.requestNumber, 3u);
}

// When a duplicate property reply arrives in place of the setting reply, the read ends with 0 and
// keeps the versions from the property reply, but leaves the fields of the later replies as they
// were.
TEST_F(NetTransferTest, AReplyOfAnotherRequestEndsTheReadWithTheLaterValuesKept) {
  emu::PrinterOptions options;
  // The property reply comes twice: the setting request then gets the
  // property request's number back.
  options.faults.push_back({{emu::FaultTrigger::On::kMessage, net::kPrinterRequest, net::kRequestProperty},
                            1,
                            emu::FaultAction::kTwice});
  options.setup.contactIcEncoder = 2;
  options.setup.counters = {10, 0, 20, 0};
  Start(std::move(options));
  // Both fields are set to 7 first, so the 7s checked after the read show it did not store the
  // printer's values for them.
  Record().contactIcEncoder = 7;
  Record().headPrintCount = 7;
  EXPECT_EQ(TabRead(Transferring(), form::kPropertiesTab), 0);
  EXPECT_EQ(values_.versions.printer, "1.00");
  EXPECT_EQ(Record().contactIcEncoder, 7);
  EXPECT_EQ(Record().headPrintCount, 7);
}

// A property request with no answer ends the read with the network timeout and leaves the version
// strings at their defaults.
TEST_F(NetTransferTest, ASilentPrinterGivesTheReplyCallsResult) {
  emu::PrinterOptions options;
  options.faults.push_back({{emu::FaultTrigger::On::kMessage, net::kPrinterRequest, net::kRequestProperty},
                            1,
                            emu::FaultAction::kSilence});
  Start(std::move(options));
  EXPECT_EQ(TabRead(Transferring(), form::kPropertiesTab), kNetTimeout);
  EXPECT_EQ(values_.versions, UnitVersions{});
}

// Over the network the reset clears only the card count; the reread is answered but its counters
// are not stored in the record.
TEST_F(NetTransferTest, CounterResetAndReread) {
  emu::PrinterOptions options;
  options.setup.counters = {50, 20, 60, 3};
  options.keepReceived = true;
  Start(std::move(options));
  EXPECT_EQ(CounterReset(Transferring()), 0);
  EXPECT_EQ(printer_->State().Counters(), (std::array<std::uint32_t, 4>{50, 0, 60, 3}));
  Record().cardCount = 20;
  EXPECT_EQ(CounterReread(Transferring()), 0);
  EXPECT_EQ(Record().cardCount, 20);  // the reply is not kept
  // Both went with the request number 0, which the tab reads do not use.
  EXPECT_EQ(state_.requestNumber, 0u);
}

// An empty procedure table has no network procedure for any tab, so every read and write returns 0
// and no request number is used.
TEST_F(NetTransferTest, TabsWithoutANetworkProcedureDoNothing) {
  Start();
  // Passed in place of the default procedures, which the other network tests use.
  TabProcedures none;
  for (int tab = 0; tab < static_cast<int>(kTabCount); ++tab) {
    EXPECT_EQ(TabRead(Transferring(), tab, none), 0);
    EXPECT_EQ(TabWrite(Transferring(), tab, kIdle, none), 0);
  }
  EXPECT_EQ(state_.requestNumber, 0u);
}

}  // namespace
}  // namespace zk::statmon
