// The properties tab's network replies walked item by item: the printer's
// own replies, ids not named skipped, texts shorter than four characters,
// counters that do not fit, and replies cut or lying about their items.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "emulator/printer_state.h"
#include "printeraccess/common/printer_items.h"
#include "statusmonitor/property_reply.h"
#include "tests/statusmonitor/item_bytes.h"

namespace zk::statmon {
namespace {

namespace P = printer::property;
namespace St = printer::status;
using Bytes = std::vector<std::uint8_t>;

// Builds one item of id and value in the reply layout, as ItemBytes does.
Bytes Item(std::uint8_t id, const Bytes& value) { return ItemBytes(id, value); }

// Concatenates items in order into one reply body.
Bytes Join(std::initializer_list<Bytes> items) {
  Bytes body;
  for (const Bytes& item : items) body.insert(body.end(), item.begin(), item.end());
  return body;
}

TEST(PropertyReplyTest, ThePrintersRepliesFillTheVersionsEncodersAndCounters) {
  emu::PrinterSetup setup;
  setup.firmwareVersion = "2.5";
  setup.configNumber = 5;
  setup.tableNumber = 255;
  setup.laminator2 = true;
  setup.magneticEncoder = 2;
  setup.contactIcEncoder = 1;
  setup.contactlessIcEncoder = 3;
  // The head counter 0x80000000 is one past the largest int32, so it cannot be stored as a
  // counter.
  setup.counters = {1234, 1, 0x80000000, 2};
  const emu::PrinterState printer(setup);
  const Bytes properties{P::kFirmwareVersion, P::kConfigNumber, P::kTableNumber, P::kMagneticUnitVersion,
                         P::kIcUnitVersion,   P::kLaminator1Version, P::kLaminator2Version, P::kFlipperVersion,
                         P::kMagneticEncoderKind};
  UnitVersions versions;
  SettingsRecord record;
  ApplyPropertyReply(printer.ReadItems(emu::ItemClass::kProperty, properties, emu::SettingSet::kCurrent), versions,
                     record);
  EXPECT_EQ(versions.printer, "2.5");
  EXPECT_EQ(versions.config, 5);
  EXPECT_EQ(versions.table, 255);
  EXPECT_EQ(versions.magUnit, "1.10");
  EXPECT_EQ(versions.icUnit, "1.20");
  EXPECT_EQ(versions.laminator1, "???");
  EXPECT_EQ(versions.laminator2, "1.30");
  EXPECT_EQ(versions.flipper, "1.40");
  EXPECT_EQ(record.magEncoderKind, 2);

  const Bytes encoders{printer::setting::kContactIcEncoder, printer::setting::kContactlessIcEncoder};
  ApplyEncoderReply(printer.ReadItems(emu::ItemClass::kSetting, encoders, emu::SettingSet::kCurrent), record);
  EXPECT_EQ(record.contactIcEncoder, 1);
  EXPECT_EQ(record.contactlessIcEncoder, 3);

  // Setting 77 first shows the reply wrote 0 rather than leaving the field untouched.
  record.headPrintCount = 77;
  const Bytes counters{St::kCounterTotal, St::kCounterHead};
  ApplyLifetimeCounterReply(printer.ReadItems(emu::ItemClass::kStatus, counters, emu::SettingSet::kCurrent), record);
  EXPECT_EQ(record.totalCardCount, 1234);
  EXPECT_EQ(record.headPrintCount, 0);  // 2^31 does not fit
}

TEST(PropertyReplyTest, RepliesThatAreCutOrOddLeaveWhatTheyDoNotCarry) {
  // Counter values read high byte first: {0, 0, 1, 0} gives 256 and {0, 0, 0, 9} gives 9.
  const Bytes total = Item(St::kCounterTotal, {0, 0, 1, 0});
  const Bytes head = Item(St::kCounterHead, {0, 0, 0, 9});
  // Both fields start at -1, so -1 in the table means the reply left that field alone.
  const struct {
    const char* what;
    Bytes body;
    std::int32_t total;
    std::int32_t head;
  } cases[] = {
      {"both", Join({total, head}), 256, 9},
      {"an unknown id first", Join({Item(99, {1, 2, 3, 4, 5, 6, 7}), head}), -1, 9},
      {"cut inside the second value", Join({total, Bytes(head.begin(), head.begin() + 5)}), 256, -1},
      {"cut inside the first header", Bytes{St::kCounterTotal, 6}, -1, -1},
      {"a value length past the end", Bytes{St::kCounterHead, 6, 200, 0, 0, 0, 9, 0}, -1, -1},
      {"a counter of two bytes", Join({Item(St::kCounterTotal, {1, 0}), head}), -1, 9},
      {"a size that skips the next item", Join({Bytes{St::kCounterTotal, 14, 4, 0, 0, 1, 0, 0}, head, total}), 256, -1},
      {"empty", Bytes{}, -1, -1},
  };
  // In the "size that skips" case the second byte 14 moves the walk past the head item that
  // follows, so only the total is read.
  for (const auto& c : cases) {
    SettingsRecord record;
    record.totalCardCount = -1;
    record.headPrintCount = -1;
    ApplyLifetimeCounterReply(c.body, record);
    EXPECT_EQ(record.totalCardCount, c.total) << c.what;
    EXPECT_EQ(record.headPrintCount, c.head) << c.what;
  }
}

// A version text is at most four bytes and ends at its first zero byte: a shorter value is taken
// whole, a longer one is cut to four characters, and a leading zero gives an empty text.
TEST(PropertyReplyTest, VersionTextsEndAtTheirFirstZeroByte) {
  const struct {
    Bytes value;
    std::string text;
  } cases[] = {
      {{'1', '.', '0', '0'}, "1.00"}, {{'V', '2', 0, 0}, "V2"}, {{0, 'X', 'Y', 'Z'}, ""},
      {{'?', '?', '?', 0}, "???"},   {{'A', 'B'}, "AB"},       {{'L', 'O', 'N', 'G', 'E', 'R'}, "LONG"},
  };
  for (const auto& c : cases) {
    UnitVersions versions;
    versions.flipper = "old";
    SettingsRecord record;
    ApplyPropertyReply(Item(P::kFlipperVersion, c.value), versions, record);
    EXPECT_EQ(versions.flipper, c.text);
  }
  UnitVersions versions;
  versions.config = 3;
  SettingsRecord record;
  // An item with no value byte leaves config at its earlier value of 3.
  ApplyPropertyReply(Item(P::kConfigNumber, {}), versions, record);  // no value byte
  EXPECT_EQ(versions.config, 3);
}

}  // namespace
}  // namespace zk::statmon
