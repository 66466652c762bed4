// The printer list against emulated printers: USB printers first, then the
// network printers of the search, the cap of the USB scan, the list block's
// decoding, a missing library, and the USB retry rule's cost in time.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "emulator/network_printer.h"
#include "emulator/usb_printer.h"
#include "platform/clock/fake_clock.h"
#include "platform/codec/little_endian.h"
#include "printeraccess/common/usb_commands.h"
#include "printeraccess/common/usb_printer_address.h"
#include "printeraccess/netlib/printer_list.h"
#include "printeraccess/netlib/printer_record.h"
#include "statusmonitor/printer_list.h"
#include "tests/printeraccess/netlib/emulator_fixture.h"
#include "tests/support/temp_sysroot.h"

namespace zk::statmon {
namespace {

// Holds one USB emulator and any number of network emulators, each start also marking the matching
// library as present in state_.
class PrinterListTest : public test::TempSysrootTest {
 protected:
  void StartUsb(emu::UsbOptions options) {
    std::string problem;
    usb_ = emu::UsbPrinter::Start(std::move(options), problem);
    ASSERT_TRUE(usb_) << problem;
    state_.usbLibraryPresent = true;
  }

  // A network printer on 127.0.0.`host`; they all share the first one's ports.
  void AddNetPrinter(std::uint8_t host, const std::string& name, std::uint32_t extraSearchRecords = 0) {
    emu::PrinterOptions options;
    options.address = {127, 0, 0, host};
    options.identity.name = name;
    options.extraSearchRecords = extraSearchRecords;
    std::string problem;
    // The first printer's ports come from StartSettingsPrinter; every later one reuses them, so
    // one search reaches all of them.
    if (net_.empty()) {
      net_.push_back(test::StartSettingsPrinter(std::move(options), problem));
    } else {
      options.tcpPort = net_.front()->TcpPort();
      options.udpPort = net_.front()->UdpPort();
      net_.push_back(emu::NetworkPrinter::Start(std::move(options), problem));
    }
    ASSERT_TRUE(net_.back()) << problem;
    // A printer answers the search with its own record plus extraSearchRecords, and
    // BuildWithSearch waits for that many outgoing messages.
    answers_.push_back(1 + extraSearchRecords);
    state_.netLibraryPresent = true;
  }

  // The build on a thread of its own; once every network printer has
  // answered the search, the fake time moves on whenever the build waits.
  ListBuild BuildWithSearch() {
    // While scoped is alive the build's waits run on this fake clock and end only when the loop
    // below advances it.
    FakeClock clock;
    ScopedClock scoped(clock);
    std::atomic<bool> done{false};
    ListBuild result = ListBuild::kFailed;
    // The build runs on its own thread because it blocks on the fake clock, which only this thread
    // moves.
    std::thread build([&] {
      result = BuildPrinterList(access_, state_);
      done = true;
    });
    // Time stays still until every printer's log shows at least its expected number of outgoing
    // messages, so the search cannot time out before all answers are sent.
    for (std::size_t i = 0; i < net_.size(); ++i) {
      net_[i]->Log().WaitUntil([&](const std::vector<emu::LogEntry>& entries) {
        return static_cast<std::size_t>(std::count_if(entries.begin(), entries.end(), [](const emu::LogEntry& e) {
                 return e.direction == emu::LogEntry::Direction::kOut;
               })) >= answers_[i];
      });
    }
    // Whenever the build is blocked in at least one wait (checked with a 50 ms bound), time moves
    // on 500 ms; the atomic flag lets this thread see the build end.
    while (!done) {
      if (clock.AwaitBlockedWaits(1, std::chrono::milliseconds(50))) clock.Advance(500);
    }
    build.join();
    return result;
  }

  // The search-cap test also calls this between cases and then clears the members, so the final
  // call finds nothing left to stop.
  void TearDown() override {
    if (usb_) usb_->Stop();
    for (auto& printer : net_) printer->Stop();
  }

  std::unique_ptr<emu::UsbPrinter> usb_;
  std::vector<std::unique_ptr<emu::NetworkPrinter>> net_;
  std::vector<std::size_t> answers_;  // each printer's answers to the search
  ClockWaiter waiter_;
  PrinterAccess access_{waiter_};
  MonitorState state_;
};

TEST_F(PrinterListTest, UsbPrintersComeFirstThenTheSearchsPrintersAndTheFirstIsSelected) {
  StartUsb({.target = 2});
  AddNetPrinter(2, "PrinterA");
  AddNetPrinter(3, "PrinterB");
  ASSERT_EQ(BuildWithSearch(), ListBuild::kBuilt);
  ASSERT_EQ(state_.printerCount, 3);
  ASSERT_EQ(state_.entries.size(), 3u);
  EXPECT_EQ(state_.entries[0].displayName, u"USB:Unit3");
  EXPECT_EQ(state_.entries[0].usbTarget, 2);
  // The network entries keep the search list's order, whichever answered first.
  std::vector<std::u16string> netNames{state_.entries[1].displayName, state_.entries[2].displayName};
  std::sort(netNames.begin(), netNames.end());
  EXPECT_EQ(netNames, (std::vector<std::u16string>{u"NET:PrinterA", u"NET:PrinterB"}));
  for (int i = 1; i <= 2; ++i) {
    const PrinterEntry& entry = state_.entries[static_cast<std::size_t>(i)];
    EXPECT_TRUE(entry.isNetwork);
    // The address is matched by name, since the entries' order is not fixed.
    const std::uint8_t host = entry.netName == u"PrinterA" ? 2 : 3;
    EXPECT_EQ(entry.netAddress, (Ipv4Bytes{127, 0, 0, host}));
  }
  EXPECT_EQ(state_.netFoundCount, 2);
  // After the build selectedIndex points at entry 0, the USB printer, and selecting it sets a USB
  // connection.
  SelectEntry(state_, state_.selectedIndex);
  EXPECT_EQ(state_.connection, ConnectionKind::kUsb);
  EXPECT_EQ(state_.selectedName, u"USB:Unit3");
  SelectEntry(state_, 2);
  EXPECT_EQ(state_.connection, ConnectionKind::kNetwork);
  EXPECT_EQ(state_.netAddress, state_.entries[2].netAddress);
}

// The expectations place entry 7 at slot 1 with target 0 ("Unit1") and entry 15 at slot 2 with
// target 1 ("Unit2"), so the scan walks adapters in order and every target within each before
// stopping at sixteen.
TEST_F(PrinterListTest, TheUsbScanStopsAtSixteenPrinters) {
  emu::UsbOptions options;
  options.adapters = 3;
  for (std::uint8_t adapter = 0; adapter < 3; ++adapter) {
    for (std::uint8_t target = 0; target <= zk::kMaxUsbTarget; ++target) {
      if (adapter != 0 || target != 0) options.alsoAt.push_back({adapter, target});
    }
  }
  StartUsb(std::move(options));
  ASSERT_EQ(BuildPrinterList(access_, state_), ListBuild::kBuilt);
  ASSERT_EQ(state_.printerCount, 16);
  EXPECT_EQ(state_.usbFoundCount, 15);
  EXPECT_EQ(state_.entries[15].usbSlot, 2);
  EXPECT_EQ(state_.entries[15].usbTarget, 1);
  EXPECT_EQ(state_.entries[15].displayName, u"USB:Unit2");
  EXPECT_EQ(state_.entries[7].displayName, u"USB:Unit1");
  EXPECT_EQ(state_.entries[7].usbSlot, 1);
}

TEST_F(PrinterListTest, NoPrinterAtAllGivesAnEmptyList) {
  // With no adapter at all the build still succeeds and gives an empty list.
  StartUsb({.adapters = 0});
  ASSERT_EQ(BuildPrinterList(access_, state_), ListBuild::kBuilt);
  EXPECT_EQ(state_.printerCount, 0);
  EXPECT_TRUE(state_.entries.empty());
}

TEST_F(PrinterListTest, AMissingLibraryOrPortManagerIsReportedAsSuch) {
  StartUsb({});
  struct Case {
    LibraryNames names;
  };
  // The first case names a library that is not there, the second a port manager that is not there;
  // each gets a PrinterAccess of its own.
  const Case cases[] = {
      {{u"ZKABSENT", u"TKW08UA", u"GMN09CT"}},
      {{u"GMN08CT", u"ZKABSENT", u"GMN09CT"}},
  };
  for (const Case& c : cases) {
    PrinterAccess access(waiter_, c.names);
    EXPECT_EQ(BuildPrinterList(access, state_), ListBuild::kLibraryMissing);
  }
}

// The five faults make the first five TestUnitReady commands busy; the retry rule costs one second
// per busy answer and stops after three tries.
TEST_F(PrinterListTest, ThreeTryAgainAnswersCostThreeTriesAndThreeSeconds) {
  emu::UsbOptions options;
  for (std::uint32_t n = 1; n <= 5; ++n) {  // the scan sends none
    options.faults.push_back({usbcmd::kTestUnitReady, n, emu::UsbFaultAction::kTargetStatus, 0x08});
  }
  StartUsb(std::move(options));
  ASSERT_EQ(BuildPrinterList(access_, state_), ListBuild::kBuilt);
  SelectEntry(state_, 0);
  // Calling the library's entry point directly makes each call one command, which the emulator
  // counts.
  auto testUnitReady = ZK_STATMON_ENTRY(access_.Usb(), ZKCMD_TestUnitReady);
  FakeClock clock;
  ScopedClock scoped(clock);
  struct Case {
    ResultCode result;
    std::uint32_t tries;
    std::uint64_t waitedMs;
  };
  // Five busy answers: three of them, then two and a ready one.
  const Case cases[] = {{kResultBusy, 3, 3000}, {kResultSuccess, 3, 2000}};
  for (const Case& c : cases) {
    const std::uint32_t before = usb_->Commands(usbcmd::kTestUnitReady);
    const std::uint64_t start = clock.TickMs();
    EXPECT_EQ(access_.RetryUsb([&] { return testUnitReady(state_.usbSlot, state_.usbTarget); }), c.result);
    EXPECT_EQ(usb_->Commands(usbcmd::kTestUnitReady) - before, c.tries);
    EXPECT_EQ(clock.TickMs() - start, c.waitedMs);
  }
}

TEST_F(PrinterListTest, ASearchBeyondTheListsRoomKeepsTheFirst256AfterTheUsbPrinters) {
  struct Case {
    std::uint32_t answers;
    int netEntries;
  };
  // The search answers 251, 256 or 300 records, and the list keeps no more than 256 network
  // entries after the single USB printer.
  for (const Case c : {Case{251, 251}, Case{256, 256}, Case{300, 256}}) {
    SCOPED_TRACE(c.answers);
    // A fresh sysroot per case gives each case its own ports and device socket.
    test::TempSysroot own;  // fresh ports and device socket per case
    StartUsb({});
    // One record less than the answers, since the printer sends its own record as well.
    AddNetPrinter(2, "Many", c.answers - 1);
    ASSERT_EQ(BuildWithSearch(), ListBuild::kBuilt);
    EXPECT_EQ(state_.printerCount, 1 + c.netEntries);
    EXPECT_EQ(state_.entries.front().displayName, u"USB:Unit1");
    const std::string last = "NET:P" + std::to_string(c.netEntries - 1);
    EXPECT_EQ(state_.entries.back().displayName, std::u16string(last.begin(), last.end()));
    // Stopping and then clearing leaves the fixture's own TearDown nothing to stop twice.
    TearDown();
    usb_.reset();
    net_.clear();
    answers_.clear();
  }
}

TEST(NetListDecodingTest, RecordsAreReadWithinTheBlockAndANameFillingItsFieldIsWhole) {
  constexpr std::uint32_t kRecords = 3;
  // Capacity and count are both 3, and each record is written at its own slot after the list
  // header.
  std::vector<std::uint8_t> block(net::PrinterListSize(kRecords));
  le::Store<std::int32_t>(block, net::kListCapacityOffset, kRecords);
  le::Store<std::int32_t>(block, net::kListCountOffset, kRecords);
  const std::string names[] = {"ABCDEFGHIJ", "B", ""};
  for (std::uint32_t i = 0; i < kRecords; ++i) {
    net::PrinterRecord record;
    // The ten-letter name is expected back whole, with no zero byte after it inside the field.
    record.SetName(names[i]);
    record.SetAddress({10, 0, 0, static_cast<std::uint8_t>(i)});
    record.WriteTo(std::span(block).subspan(net::kListRecordsOffset + i * net::kPrinterRecordSize));
  }
  std::int32_t count = 0;
  // count receives the block's stored count, whatever number of records are decoded.
  auto entries = DecodeNetList(block, count);
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].displayName, u"NET:ABCDEFGHIJ");
  EXPECT_EQ(entries[1].displayName, u"NET:B");
  EXPECT_EQ(entries[2].displayName, u"NET:");
  EXPECT_EQ(entries[2].netAddress, (Ipv4Bytes{10, 0, 0, 2}));

  // A count beyond the bytes, or a negative one, reads no further.
  le::Store<std::int32_t>(block, net::kListCountOffset, 1000);
  EXPECT_EQ(DecodeNetList(block, count).size(), 3u);
  EXPECT_EQ(count, 1000);
  le::Store<std::int32_t>(block, net::kListCountOffset, -5);
  EXPECT_TRUE(DecodeNetList(block, count).empty());
  // Five bytes are too few to read any record, so the result is empty.
  EXPECT_TRUE(DecodeNetList(std::span(block).first(5), count).empty());
}

}  // namespace
}  // namespace zk::statmon
