// The network reads and writes of the printer-settings, re-transfer and
// curl tabs against the emulated printer: the items asked and written as
// the printer took them, the property read that follows the settings read,
// replies of another request and the reply walk's edge cases.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "emulator/network_printer.h"
#include "printeraccess/common/net_result.h"
#include "printeraccess/common/printer_items.h"
#include "printeraccess/netlib/message.h"
#include "printeraccess/netlib/request_messages.h"
#include "statusmonitor/status_table.h"
#include "statusmonitor/net_condition.h"
#include "statusmonitor/record_items.h"
#include "statusmonitor/settings_transfer.h"
#include "tests/statusmonitor/item_bytes.h"
#include "tests/statusmonitor/other_reply.h"
#include "tests/statusmonitor/printer_fixtures.h"
#include "tests/support/quick_clock.h"

namespace zk::statmon {
namespace {

namespace S = printer::setting;
using Bytes = std::vector<std::uint8_t>;

// This is the predicate TabWrite takes. It always answers true here.
const auto kPrinterIdle = [] { return true; };

// The 15 items of the printer-settings tab in the order they travel.
constexpr std::uint8_t kConditionIds[] = {70, 74, 75, 71, 87, 91, 92, 85, 86, 42, 40, 22, 24, 25, 26};

class SettingsTabsNetTest : public NetPrinterTest {
 protected:
  // keepReceived makes the emulator record each message it takes, which is what LastItems and
  // LastCode read.
  void StartKeeping(emu::PrinterOptions options = {}) {
    options.keepReceived = true;
    Start(std::move(options));
  }
  // A Transfer is built on each call over the fixture's access, state and values, so every read
  // lands in values_.
  Transfer Transferring() { return {access_, state_, values_}; }
  SettingsRecord& Record() { return values_.record; }
  // The items after the header of the last message the printer took.
  Bytes LastItems() const {
    const auto received = printer_->Received();
    if (received.empty()) return {};
    const Bytes& last = received.back();
    // The header is skipped, so only the item bytes are compared.
    return Bytes(last.begin() + static_cast<std::ptrdiff_t>(net::kHeaderSize), last.end());
  }
  std::uint16_t LastCode() const {
    const auto received = printer_->Received();
    return received.empty() ? 0 : net::ReadHeader(received.back()).code;
  }
  // This stores the values straight into the printer's saved set without going through the
  // network. A later tab read then shows exactly these values.
  void SetAtPrinter(const std::vector<std::pair<std::uint8_t, std::uint8_t>>& values) {
    Bytes items;
    for (const auto& [id, value] : values) {
      const Bytes item = ItemBytes(id, {value});
      items.insert(items.end(), item.begin(), item.end());
    }
    ASSERT_EQ(printer_->State().WriteSettings(items, true), 0u);
  }
  // Returns the first byte of the saved value. at() throws if the item's value is empty.
  std::uint8_t AtPrinter(std::uint8_t id) const { return printer_->State().Setting(id, emu::SettingSet::kSaved)->at(0); }

  PrinterValues values_;
  test::QuickClock clock_;
  // This is declared after clock_, so the clock is built before the scope starts and destroyed
  // after it ends.
  ScopedClock scoped_{clock_};
};

TEST_F(SettingsTabsNetTest, PrinterSettingsReadTakesTheFifteenItemsTheEncoderKindAndTheLaminators) {
  emu::PrinterOptions options;
  options.setup.magneticEncoder = 2;
  options.setup.laminator1 = true;
  options.setup.contactIcEncoder = 1;
  options.setup.contactlessIcEncoder = 3;
  StartKeeping(std::move(options));
  // Thirteen of the fifteen items are set here. The last two, 25 and 26, come from the contact IC
  // encoder options above.
  SetAtPrinter({{70, 5}, {74, 0}, {75, 8}, {71, 1}, {87, 12}, {91, 1}, {92, 1}, {85, 1}, {86, 1}, {42, 1},
                {40, 2}, {22, 1}, {24, 7}});
  // The value 99 must survive, which shows this tab leaves other tabs' fields alone.
  Record().retransferTemperature = 99;  // not this tab's
  ASSERT_EQ(TabRead(Transferring(), form::kPrinterSettingsTab), 0);
  const SettingsRecord& r = Record();
  // The array follows kConditionIds: 70 → resinKDensity 5, 74 → uvDensity 0, and so on through 26
  // → contactlessIcEncoder 3.
  EXPECT_EQ((std::array{r.resinKDensity, r.uvDensity, r.specialInk2Density, r.resinKMode, r.coolingWait,
                        r.kYmcSaving, r.lowTempStandby, r.filmPeel, r.laminateStandby, r.isoCoercivity, r.magRetries,
                        r.buzzer, r.powerSaveDelay, r.contactIcEncoder, r.contactlessIcEncoder}),
            (std::array<std::int16_t, 15>{5, 0, 8, 1, 12, 1, 1, 1, 1, 1, 2, 1, 7, 1, 3}));
  EXPECT_EQ(r.magEncoderKind, 2);
  EXPECT_EQ(r.retransferTemperature, 99);
  EXPECT_EQ(values_.versions.laminator1, "1.30");
  EXPECT_EQ(values_.versions.laminator2, "???");
  EXPECT_EQ(values_.versions.printer, "");  // asked for by the properties tab only

  const auto received = printer_->Received();
  // Exactly two messages are expected: the settings request, then the property request that
  // follows it.
  ASSERT_EQ(received.size(), 2u);
  Bytes asked;
  // Each asked item is its id followed by three zero bytes.
  for (const std::uint8_t id : kConditionIds) asked.insert(asked.end(), {id, 0, 0, 0});
  EXPECT_EQ(Bytes(received[0].begin() + net::kHeaderSize, received[0].end()), asked);
  EXPECT_EQ(net::ReadHeader(received[0]).code, net::kRequestSetting);
  EXPECT_EQ(LastItems(), (Bytes{50, 0, 0, 0, 35, 0, 0, 0, 36, 0, 0, 0}));
  EXPECT_EQ(LastCode(), net::kRequestProperty);
  // Two requests were sent, so the request number is 2.
  EXPECT_EQ(state_.requestNumber, 2u);
}

TEST_F(SettingsTabsNetTest, PrinterSettingsWriteSendsAllFifteenItemsOneByteEach) {
  StartKeeping();
  // The values are listed in kConditionIds order, so values[i] belongs to kConditionIds[i].
  const std::uint8_t values[] = {0, 8, 4, 1, 15, 1, 0, 1, 1, 1, 3, 1, 8, 2, 2};
  SettingsRecord& r = Record();
  r.resinKDensity = 0, r.uvDensity = 8, r.specialInk2Density = 4, r.resinKMode = 1, r.coolingWait = 15;
  r.kYmcSaving = 1, r.lowTempStandby = 0, r.filmPeel = 1, r.laminateStandby = 1, r.isoCoercivity = 1;
  r.magRetries = 3, r.buzzer = 1, r.powerSaveDelay = 8, r.contactIcEncoder = 2, r.contactlessIcEncoder = 2;
  ASSERT_EQ(TabWrite(Transferring(), form::kPrinterSettingsTab, kPrinterIdle), 0);
  Bytes expected;
  for (std::size_t i = 0; i < std::size(kConditionIds); ++i) {
    const Bytes item = ItemBytes(kConditionIds[i], {values[i]});
    expected.insert(expected.end(), item.begin(), item.end());
    EXPECT_EQ(AtPrinter(kConditionIds[i]), values[i]) << int{kConditionIds[i]};
  }
  EXPECT_EQ(LastItems(), expected);
  EXPECT_EQ(LastCode(), net::kRequestSettingValues);
  // The write is a single message, with no read-back afterwards.
  EXPECT_EQ(printer_->Received().size(), 1u);
}

TEST_F(SettingsTabsNetTest, RetransferAndCurlRoundTrips) {
  StartKeeping();
  SetAtPrinter({{76, 5}, {77, 2}, {78, 7}, {79, 1}, {80, 3}});
  ASSERT_EQ(TabRead(Transferring(), form::kRetransferTab), 0);
  EXPECT_EQ(LastItems(), (Bytes{76, 0, 0, 0, 77, 0, 0, 0, 78, 0, 0, 0}));
  ASSERT_EQ(TabRead(Transferring(), form::kCurlTab), 0);
  EXPECT_EQ(LastItems(), (Bytes{79, 0, 0, 0, 80, 0, 0, 0}));
  const SettingsRecord& r = Record();
  EXPECT_EQ((std::array{r.retransferTemperature, r.retransferSpeedFront, r.retransferSpeedBack, r.curlRow, r.curlColumn}),
            (std::array<std::int16_t, 5>{5, 2, 7, 1, 3}));

  Record().retransferTemperature = 3;
  Record().retransferSpeedFront = 11;
  Record().retransferSpeedBack = 7;
  ASSERT_EQ(TabWrite(Transferring(), form::kRetransferTab, kPrinterIdle), 0);
  // Each written item has the form id, 2, 1, value, unlike the id, 0, 0, 0 form used when asking.
  EXPECT_EQ(LastItems(), (Bytes{76, 2, 1, 3, 77, 2, 1, 11, 78, 2, 1, 7}));
  Record().curlRow = 10;
  Record().curlColumn = 4;
  ASSERT_EQ(TabWrite(Transferring(), form::kCurlTab, kPrinterIdle), 0);
  EXPECT_EQ(LastItems(), (Bytes{79, 2, 1, 10, 80, 2, 1, 4}));
  EXPECT_EQ(AtPrinter(76), 3);
  EXPECT_EQ(AtPrinter(77), 11);
  EXPECT_EQ(AtPrinter(78), 7);
  EXPECT_EQ(AtPrinter(79), 10);
  EXPECT_EQ(AtPrinter(80), 4);
}

TEST_F(SettingsTabsNetTest, AWriteAnsweredWithAnotherRequestsReplyIsMinusSixteen) {
  emu::PrinterOptions options;
  // Occurrences 1 to 3 cover the one setting-values write made by each of the three tabs below.
  for (std::uint32_t occurrence = 1; occurrence <= 3; ++occurrence) {
    options.faults.push_back(OtherRequestReply(net::kRequestSettingValues, occurrence));
  }
  Start(std::move(options));
  for (const int tab : {form::kRetransferTab, form::kCurlTab, form::kPrinterSettingsTab}) {
    SCOPED_TRACE(tab);
    Record().isoCoercivity = 1;
    Record().curlRow = 10;
    Record().curlColumn = 4;
    Record().retransferTemperature = 2;
    EXPECT_EQ(TabWrite(Transferring(), tab, kPrinterIdle), kReplyNumberMismatch);
  }
  EXPECT_EQ(AtPrinter(76), 2);  // taken all the same
}

// The first settings request gets another request's reply. The read still returns 0, leaves
// resinKDensity at its default and sends no property request.
TEST_F(SettingsTabsNetTest, AReadAnsweredWithAnotherRequestsReplyChangesNothingAndStops) {
  emu::PrinterOptions options;
  options.faults.push_back(OtherRequestReply(net::kRequestSetting, 1));
  options.faults.push_back(OtherRequestReply(net::kRequestProperty, 1));
  options.keepReceived = true;
  options.setup.magneticEncoder = 2;
  Start(std::move(options));
  SetAtPrinter({{70, 6}});
  // 7 differs from the encoder kind of 2 set up above, so a taken property reply would overwrite
  // it.
  Record().magEncoderKind = 7;
  ASSERT_EQ(TabRead(Transferring(), form::kPrinterSettingsTab), 0);
  EXPECT_EQ(Record().resinKDensity, 0);
  EXPECT_EQ(printer_->Received().size(), 1u);  // no property request followed
  // Next time the settings come, the properties' reply is another's.
  ASSERT_EQ(TabRead(Transferring(), form::kPrinterSettingsTab), 0);
  EXPECT_EQ(Record().resinKDensity, 6);
  EXPECT_EQ(Record().magEncoderKind, 7);
  // Three messages in all: the first settings request, then the second settings request and its
  // property request.
  EXPECT_EQ(printer_->Received().size(), 3u);
}

TEST_F(SettingsTabsNetTest, ASilentPrinterGivesTheReplyCallsResultAndAUsbPrinterNothing) {
  emu::PrinterOptions options;
  // Only the first settings request gets no answer.
  options.faults.push_back({{emu::FaultTrigger::On::kMessage, net::kPrinterRequest, net::kRequestSetting},
                            1,
                            emu::FaultAction::kSilence});
  Start(std::move(options));
  // The silent printer makes the read end with kNetTimeout.
  EXPECT_EQ(NetConditionRead(Transferring()), kNetTimeout);
  // Once the connection is USB, the network calls return 0. They send nothing, so the request
  // number stays at 1.
  state_.connection = ConnectionKind::kUsb;
  EXPECT_EQ(NetConditionRead(Transferring()), 0);
  EXPECT_EQ(NetRetransferWrite(Transferring()), 0);
  EXPECT_EQ(NetCurlRead(Transferring()), 0);
  EXPECT_EQ(state_.requestNumber, 1u);
}

TEST(RecordItemsTest, TheWalkTakesKnownItemsInAnyOrderAndStopsAtTheBodysEnd) {
  Bytes body;
  // The walk has to cope with several things in one body: an unknown item 3 with four bytes is
  // skipped, 78 and 76 are taken out of order, and the item 77 with an empty value is left alone.
  for (const Bytes& item : {ItemBytes(78, {9}), ItemBytes(3, {1, 2, 3, 4}), ItemBytes(76, {4}), ItemBytes(77, {})}) {
    body.insert(body.end(), item.begin(), item.end());
  }
  body.insert(body.end(), {77, 200, 1});  // cut short: its value is not there
  SettingsRecord record;
  record.retransferSpeedFront = 5;
  // retransferSpeedFront keeps 5. Neither the empty 77 item nor the cut-short 77 item gives it a
  // value.
  ApplyByteItems(body, RetransferItems(), record);
  EXPECT_EQ(record.retransferTemperature, 4);
  EXPECT_EQ(record.retransferSpeedFront, 5);
  EXPECT_EQ(record.retransferSpeedBack, 9);

  UnitVersions versions;
  Bytes properties = ItemBytes(50, {2});
  const Bytes laminator = ItemBytes(36, {'2', '.', '0', '0', '9'});
  properties.insert(properties.end(), laminator.begin(), laminator.end());
  const Bytes firmware = ItemBytes(30, {'9'});
  properties.insert(properties.end(), firmware.begin(), firmware.end());
  // Item 50 sets the encoder kind, and the five-byte laminator text is cut to four characters.
  // Item 30 does not reach versions.printer in this reply.
  ApplyConditionPropertyReply(properties, versions, record);
  EXPECT_EQ(record.magEncoderKind, 2);
  EXPECT_EQ(versions.laminator2, "2.00");
  EXPECT_EQ(versions.printer, "");
}

}  // namespace
}  // namespace zk::statmon
