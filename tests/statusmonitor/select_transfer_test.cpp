// The printer-selection tab's transfer against the emulated printer: the
// network page, MAC address and IPsec mode over USB; setting items 1 to 9
// and the MAC address over the network, where only the name is written;
// the IPsec-off write; the clock written as the local time of the
// program's clock.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "emulator/network_printer.h"
#include "emulator/usb_printer.h"
#include "printeraccess/common/mode_pages.h"
#include "printeraccess/common/printer_items.h"
#include "printeraccess/common/usb_commands.h"
#include "printeraccess/netlib/message.h"
#include "printeraccess/netlib/request_messages.h"
#include "statusmonitor/ipsec_mode.h"
#include "statusmonitor/net_select.h"
#include "statusmonitor/printer_clock.h"
#include "statusmonitor/select_tab.h"
#include "statusmonitor/status_table.h"
#include "tests/statusmonitor/item_bytes.h"
#include "tests/statusmonitor/transfer_fixture.h"

namespace zk::statmon {
namespace {

namespace S = printer::setting;
using Bytes = std::vector<std::uint8_t>;


// 2026-12-31 15:30:45 UTC: in Japan already 2027-01-01 00:30:45.
constexpr std::int64_t kWallMs = 1'798'731'045'000;
// The clock bytes for 2027-01-01 00:30:45 in Japan. 127 is 2027 − 1900 and January is 0. The next
// 0 stands for the first day and the hour is 0. Minute 30 and second 45 come next, then two zero
// bytes.
const Bytes kClockBytes{127, 0, 0, 0, 30, 45, 0, 0};

// Quick waits, with the wall time standing at kWallMs.
class StandingWallClock final : public Clock {
 public:
  // Ticks, sleeps and polls go to QuickClock so that waits pass fast. The wall time alone stands
  // still at kWallMs.
  std::uint64_t TickMs() override { return quick_.TickMs(); }
  std::int64_t WallMs() override { return kWallMs; }
  void Sleep(std::uint32_t ms) override { quick_.Sleep(ms); }
  int Poll(std::span<pollfd> fds, std::optional<std::uint64_t> deadline) override { return quick_.Poll(fds, deadline); }

 private:
  test::QuickClock quick_;
};

// Japan's local time and the standing wall time.
template <typename Base>
class ClockTransferTest : public TransferTest<Base, StandingWallClock> {
  // Constructed with each test, so every clock conversion in the test uses Japan's local time.
  JapanTime japan_{};
};

class UsbSelectTest : public ClockTransferTest<UsbPrinterTest> {
 protected:
  // Keeps the received commands whose opcode is in cdb[0], in order, with their whole CDB for
  // checks on cdb[1] and cdb[2].
  std::vector<emu::ReceivedUsbCommand> Commands(std::uint8_t opcode) const {
    std::vector<emu::ReceivedUsbCommand> found;
    for (const auto& command : printer_->Received()) {
      if (command.cdb[0] == opcode) found.push_back(command);
    }
    return found;
  }
};

class NetSelectTest : public ClockTransferTest<NetPrinterTest> {};

TEST_F(UsbSelectTest, TheTabReadTakesTheIpsecModeAndItsMark) {
  Start({.keepReceived = true});
  // The state's WriteBuffer returns 0 when the buffer takes the data.
  ASSERT_EQ(printer_->State().WriteBuffer(printer::kBufferModeData, printer::buffer::kIpsecMode, Bytes{2, 0, 0, 0}), 0u);
  ASSERT_EQ(TabRead(Transferring(), form::kSelectTab), 0);
  // The mode {2, 0, 0, 0} reads as IPsec on, authentication kind 2, and the mark that IPsec is on
  // at the printer.
  EXPECT_EQ(Record().ipsecEnabled, 1);
  EXPECT_EQ(Record().ipsecAuth, 2);
  EXPECT_TRUE(values_.ipsecOnPrinter);
  EXPECT_EQ(Record().ipAddress, (Ipv4Bytes{192, 168, 0, 10}));
  EXPECT_EQ(Record().printerName, "ZK-710");

  // Off: the mode {0, 0, 0, 0} to buffer 0xA0, and the next read follows it.
  ASSERT_EQ(IpsecModeWrite(Transferring(), kIpsecOff), 0);
  const auto writes = Commands(usbcmd::kWriteBuffer);
  ASSERT_EQ(writes.size(), 1u);
  // The low three bits of cdb[1] carry the buffer mode, and cdb[2] the buffer id.
  EXPECT_EQ(writes[0].cdb[1] & 0x07, printer::kBufferModeData);
  EXPECT_EQ(writes[0].cdb[2], printer::buffer::kIpsecMode);
  EXPECT_EQ(writes[0].dataOut, (Bytes{0, 0, 0, 0}));
  ASSERT_EQ(IpsecModeRead(Transferring()), 0);
  EXPECT_EQ(Record().ipsecEnabled, 0);
  EXPECT_EQ(Record().ipsecAuth, 0);
  EXPECT_FALSE(values_.ipsecOnPrinter);
}

TEST_F(UsbSelectTest, AFailedModeReadChangesNothing) {
  emu::UsbOptions options;
  // The first ReadBuffer fails with a sense, so the mode read returns non-zero.
  options.faults.push_back({usbcmd::kReadBuffer, 1, emu::UsbFaultAction::kSense, 0x052400});
  Start(std::move(options));
  Record().ipsecEnabled = 1;
  Record().ipsecAuth = 1;
  values_.ipsecOnPrinter = true;
  EXPECT_NE(IpsecModeRead(Transferring()), 0);
  EXPECT_EQ(Record().ipsecEnabled, 1);
  EXPECT_EQ(Record().ipsecAuth, 1);
  EXPECT_TRUE(values_.ipsecOnPrinter);
}

TEST_F(UsbSelectTest, TheClockGoesToBuffer0xA1AsTheLocalTime) {
  Start({.keepReceived = true});
  ASSERT_EQ(ClockWrite(Transferring()), 0);
  const auto writes = Commands(usbcmd::kWriteBuffer);
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(writes[0].cdb[2], printer::buffer::kClock);
  EXPECT_EQ(writes[0].dataOut, kClockBytes);
  // 15:30:45 UTC plus nine hours crosses midnight and the new year, so the emulator's clock stands
  // at 2027-01-01 00:30:45.
  EXPECT_EQ(printer_->State().Clock(), (printer::PrinterClock{2027, 1, 1, 0, 30, 45}));
}

TEST_F(NetSelectTest, ReadsItemsOneToNineAndTheMacAddress) {
  emu::PrinterOptions options;
  options.setup.mac = {0xAB, 0xCD, 0xEF, 0x01, 0x23, 0x45};
  options.state = std::make_shared<emu::PrinterState>(options.setup, "PRINTER-10");
  options.state->WriteBuffer(printer::kBufferModeData, printer::buffer::kIpsecMode, Bytes{1, 0, 0, 0});
  Start(std::move(options));
  // The preset timeout 3 shows that the read overwrites it with the printer's 0.
  Record().sessionTimeout = 3;
  ASSERT_EQ(TabRead(Transferring(), form::kSelectTab), 0);
  EXPECT_EQ(Record().printerName, "PRINTER-10");
  EXPECT_EQ(Record().startupInterface, 0);
  EXPECT_EQ(Record().ipAddress, (Ipv4Bytes{192, 168, 0, 10}));
  EXPECT_EQ(Record().subnetMask, (Ipv4Bytes{255, 255, 255, 0}));
  EXPECT_EQ(Record().gateway, (Ipv4Bytes{192, 168, 0, 1}));
  EXPECT_EQ(Record().addressMode, 1);
  EXPECT_EQ(Record().sessionTimeout, 0);
  // The mode {1, 0, 0, 0} reads as IPsec on with authentication kind 1.
  EXPECT_EQ(Record().ipsecEnabled, 1);
  EXPECT_EQ(Record().ipsecAuth, 1);
  EXPECT_EQ(Record().macAddress, (MacBytes{0xAB, 0xCD, 0xEF, 0x01, 0x23, 0x45}));
  // The request number is checked too, at the value this read leaves behind.
  EXPECT_EQ(state_.requestNumber, 2u);
}

TEST_F(NetSelectTest, TheWriteSendsTheNameAloneZeroPadded) {
  emu::PrinterOptions options;
  options.keepReceived = true;
  Start(std::move(options));
  ASSERT_EQ(TabRead(Transferring(), form::kSelectTab), 0);
  // The record's name, address and startup interface all change. Over the network only the name
  // may go out.
  Record().printerName = "NEW";
  Record().ipAddress = {10, 0, 0, 1};
  Record().startupInterface = 1;
  ASSERT_EQ(TabWrite(Transferring(), form::kSelectTab, IdleAtOnce), 0);
  const auto writes = SettingWrites(*printer_);
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(ItemsOf(writes[0]), ItemBytes(S::kPrinterName, {'N', 'E', 'W', 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(*printer_->State().Setting(S::kPrinterName, emu::SettingSet::kCurrent),
            (Bytes{'N', 'E', 'W', 0, 0, 0, 0, 0, 0, 0}));
  // The printer's address stays at its default, proving the changed address was not sent.
  EXPECT_EQ(*printer_->State().Setting(S::kIpAddress, emu::SettingSet::kCurrent), (Bytes{192, 168, 0, 10}));
}

TEST_F(NetSelectTest, TheClockGoesAsSettingItem10) {
  emu::PrinterOptions options;
  options.keepReceived = true;
  Start(std::move(options));
  ASSERT_EQ(ClockWrite(Transferring()), 0);
  const auto writes = SettingWrites(*printer_);
  ASSERT_EQ(writes.size(), 1u);
  // Over the network the same eight clock bytes travel as the clock setting item.
  EXPECT_EQ(ItemsOf(writes[0]), ItemBytes(S::kClock, kClockBytes));
  EXPECT_EQ(printer_->State().Clock(), (printer::PrinterClock{2027, 1, 1, 0, 30, 45}));
}

TEST_F(NetSelectTest, AReplyWithAnotherRequestNumberChangesNothing) {
  // The replacement reply answers the first setting request with a different request number, and
  // it carries an address-mode item.
  const emu::FaultTrigger onSetting{emu::FaultTrigger::On::kMessage, net::kPrinterRequest, net::kRequestSetting};
  const Bytes foreign = JoinItems({Bytes{net::kPrinterReply, 0, net::kReplySetting, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0x12, 0x34},
                              ItemBytes(S::kAddressMode, {0})});
  emu::PrinterOptions options;
  options.faults.push_back({onSetting, 1, emu::FaultAction::kReplaceReply, 0, foreign});
  Start(std::move(options));
  Record().addressMode = 1;
  Record().macAddress = {1, 2, 3, 4, 5, 6};
  const SettingsRecord before = Record();
  // The read still returns 0, but the record matches the snapshot field for field.
  EXPECT_EQ(NetSelectRead(Transferring()), 0);
  EXPECT_EQ(Record(), before);
}

TEST(SelectReplyTest, ItemsIntoTheRecordAndTheMacOnlyFromAFirstItem3) {
  SettingsRecord record;
  // The name is cut at its first zero byte ("AB"). An address item with only three bytes is
  // skipped. Item 50 is not one the select reply takes, so it changes nothing.
  ApplySelectReply(JoinItems({ItemBytes(S::kPrinterName, {'A', 'B', 0, 'C', 'D', 'E', 'F', 'G', 'H', 'I'}),
                         ItemBytes(S::kSessionTimeout, {7}), ItemBytes(S::kIpAddress, {1, 2, 3}),
                         ItemBytes(S::kGateway, {9, 8, 7, 6}), ItemBytes(50, {1})}),
                   record);
  EXPECT_EQ(record.printerName, "AB");
  EXPECT_EQ(record.sessionTimeout, 7);
  EXPECT_EQ(record.ipAddress, (Ipv4Bytes{}));  // too short a value
  EXPECT_EQ(record.gateway, (Ipv4Bytes{9, 8, 7, 6}));
  // A name value longer than ten bytes keeps its first ten.
  ApplySelectReply(ItemBytes(S::kPrinterName, {'1', '2', '3', '4', '5', '6', '7', '8', '9', '0', 'X'}), record);
  EXPECT_EQ(record.printerName, "1234567890");

  // The MAC is taken only from a first item numbered 3 that has exactly six bytes. Item 3 placed
  // second, and a five-byte item 3, both leave the MAC empty.
  ApplyMacReply(JoinItems({ItemBytes(4, {1}), ItemBytes(3, {1, 2, 3, 4, 5, 6})}), record);
  EXPECT_EQ(record.macAddress, MacBytes{});
  ApplyMacReply(ItemBytes(3, {1, 2, 3, 4, 5}), record);
  EXPECT_EQ(record.macAddress, MacBytes{});
  ApplyMacReply(ItemBytes(3, {1, 2, 3, 4, 5, 6}), record);
  EXPECT_EQ(record.macAddress, (MacBytes{1, 2, 3, 4, 5, 6}));
}

}  // namespace
}  // namespace zk::statmon

namespace zk::statmon {
namespace {

TEST(SelectTextsTest, AddressesMacAndTheNameAsTheRecordKeepsIt) {
  // An address shows with a leading space and a dot and space between parts. A MAC shows as
  // upper-case hex pairs joined by dashes.
  EXPECT_EQ(AddressText({192, 168, 1, 10}), u" 192. 168. 1. 10");
  EXPECT_EQ(AddressText({0, 0, 0, 0}), u" 0. 0. 0. 0");
  EXPECT_EQ(MacText({0x00, 0x0A, 0x5E, 0xFF, 0x53, 0x01}), u"00-0A-5E-FF-53-01");
  const struct {
    const char16_t* typed;
    const char* name;
  } names[] = {
      {u"  ZK-710 ", "ZK-710"},
      {u"ABCDEFGHIJKL", "ABCDEFGHIJ"},
      {u"", ""},
      {u"   ", ""},
      {u"A B", "A B"},
      {u"印刷ZK", "??ZK"},        // no single-byte code
      {u"ｶｰﾄﾞ", "\xB6\xB0\xC4\xDE"},  // single-byte katakana of code page 932
  };
  // The name is trimmed of outer spaces and cut to ten bytes. A character with no single-byte code
  // becomes '?', and half-width katakana become their code page 932 bytes.
  for (const auto& n : names) EXPECT_EQ(PrinterNameBytes(n.typed), n.name);
}

TEST_F(NetSelectTest, AnEmptyNameSendsTenZeroBytes) {
  emu::PrinterOptions options;
  options.keepReceived = true;
  Start(std::move(options));
  Record().printerName.clear();
  ASSERT_EQ(NetSelectWrite(Transferring()), 0);
  const auto writes = SettingWrites(*printer_);
  ASSERT_EQ(writes.size(), 1u);
  // An empty name still sends the name item, as ten zero bytes.
  EXPECT_EQ(ItemsOf(writes[0]), ItemBytes(S::kPrinterName, Bytes(10, 0)));
}

}  // namespace
}  // namespace zk::statmon
