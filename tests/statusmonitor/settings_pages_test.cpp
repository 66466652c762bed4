// The USB forms of the settings record against the emulated printer's own
// model of the pages: every field read from and written to its place, the
// bytes the printer keeps (255), the network page's name and unnamed bytes,
// the backup copied back after a failed read, counters that do not fit, the
// INQUIRY versions and the job-information buffer.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "emulator/printer_state.h"
#include "emulator/usb_command_set.h"
#include "printeraccess/common/mode_pages.h"
#include "printeraccess/common/printer_items.h"
#include "statusmonitor/settings_pages.h"
#include "tests/statusmonitor/item_bytes.h"

namespace zk::statmon {
namespace {

namespace S = printer::setting;
using Field = std::int16_t SettingsRecord::*;

// Ties a record field, through a member pointer, to the setting item the printer stores it under.
// The loops below can then write or compare any field without naming it.
struct SettingCase {
  Field field;
  std::uint8_t id;
  std::uint8_t value;  // not the emulator's default
};

// Each written field of the print-settings and magnetic pages, with its item.
const SettingCase kWrittenFields[] = {
    {&SettingsRecord::contactIcEncoder, S::kContactIcEncoder, 2},
    {&SettingsRecord::contactlessIcEncoder, S::kContactlessIcEncoder, 3},
    {&SettingsRecord::filmKind, S::kFilmKind, 2},
    {&SettingsRecord::cardThickness, S::kCardKind, 2},
    {&SettingsRecord::retransferTemperature, S::kRetransferTemperature, 5},
    {&SettingsRecord::retransferSpeedFront, S::kRetransferSpeedFront, 9},
    {&SettingsRecord::retransferSpeedBack, S::kRetransferSpeedBack, 12},
    {&SettingsRecord::curlRow, S::kCurlTemperature, 4},
    {&SettingsRecord::curlColumn, S::kCurlSpeed, 3},
    {&SettingsRecord::coolingWait, S::kCoolingWait, 14},
    {&SettingsRecord::resinKDensity, S::kResinKLevel, 7},
    {&SettingsRecord::resinKMode, S::kResinKMode, 1},
    {&SettingsRecord::uvDensity, S::kUvLevel, 6},
    {&SettingsRecord::specialInk2Density, S::kSpecialInk2Level, 8},
    {&SettingsRecord::buzzer, S::kBuzzer, 1},
    {&SettingsRecord::powerSaveDelay, S::kPowerSaveDelay, 8},
    {&SettingsRecord::filmPeel, S::kFilmPeelJis, 1},
    {&SettingsRecord::laminateStandby, S::kLaminateStandby, 1},
    {&SettingsRecord::kYmcSaving, S::kKymcSaving, 3},
    {&SettingsRecord::lowTempStandby, S::kLowTemperatureStandby, 1},
    {&SettingsRecord::isoCoercivity, S::kCoercivity, 1},
    {&SettingsRecord::magRetries, S::kMagneticRetries, 3},
};

std::uint8_t PageOf(std::uint8_t id) { return printer::FindDefinition(printer::kSettingItems, id)->usb.code; }

// The record a read of `page` from `printer` gives, starting from `record`.
SettingsRecord Read(const emu::PrinterState& printer, std::uint8_t page, SettingsRecord record = {}) {
  // The network page's unnamed bytes would be written into `kept`. This helper throws them away.
  NetworkPageKept kept{};
  const auto reply = printer.ModeSense(page, emu::SettingSet::kCurrent);
  // This is EXPECT rather than ASSERT because gtest's ASSERT macros can only be used in functions
  // that return void, and this one returns the record.
  EXPECT_TRUE(DecodeModePage(page, *reply, record, kept));
  return record;
}

// For each field, a fresh printer is read once, then the item is written and the page is read
// again. Only the named field may differ, so a decoder that takes the value from the wrong byte,
// or also changes a neighbour, fails the comparison.
TEST(SettingsPagesTest, EachSettingIsReadFromItsOwnPlace) {
  for (const SettingCase& c : kWrittenFields) {
    emu::PrinterState printer;
    const SettingsRecord before = Read(printer, PageOf(c.id));
    ASSERT_EQ(printer.WriteSettings(ItemBytes(c.id, {c.value}), false), 0u);
    SettingsRecord expected = before;
    // For the retransferTemperature case, the expected record is the first read with
    // retransferTemperature = 5 and nothing else changed.
    expected.*c.field = c.value;
    EXPECT_EQ(Read(printer, PageOf(c.id)), expected) << "setting " << int(c.id);
  }
}

// This is the reverse direction. Every other written field is set to kKeepPrinterValue, so the
// select page must carry the printer's keep marker for them. The mode select must then change only
// the one item in the saved set.
TEST(SettingsPagesTest, EachSettingIsWrittenToItsOwnPlaceAndTheOthersAreKept) {
  for (const SettingCase& c : kWrittenFields) {
    emu::PrinterState printer;
    const auto before = printer.ModeSense(PageOf(c.id), emu::SettingSet::kSaved);
    SettingsRecord record;
    // Fields of the other page are set as well. The encoder only looks at the page being built, so
    // they do no harm.
    for (const SettingCase& other : kWrittenFields) record.*other.field = printer::kKeepPrinterValue;
    record.*c.field = c.value;
    const auto select = EncodeSelectPage(PageOf(c.id), record, {});
    ASSERT_EQ(printer.ModeSelect(select, true), 0u) << "setting " << int(c.id);
    EXPECT_EQ(printer.Setting(c.id, emu::SettingSet::kSaved), std::vector<std::uint8_t>{c.value});
    auto after = *printer.ModeSense(PageOf(c.id), emu::SettingSet::kSaved);
    // senseByte is the item's offset in the mode-sense reply. Copying the old byte back there
    // leaves the two pages equal only if no other byte moved.
    const auto at = printer::FindDefinition(printer::kSettingItems, c.id)->usb.senseByte;
    after[static_cast<std::size_t>(at)] = (*before)[static_cast<std::size_t>(at)];
    EXPECT_EQ(after, *before) << "setting " << int(c.id) << " moved another";
  }
}

// A default record has every field at 0. The encoded page must therefore show 0 in each byte this
// program writes and 255 in each byte it leaves to the printer. Byte 1 holds the length minus the
// two header bytes, so 23 gives 21 and 10 gives 8.
TEST(SettingsPagesTest, SelectPagesHaveTheirLengthsAndKeepTheBytesThisProgramDoesNotSet) {
  const struct {
    std::uint8_t page;
    std::size_t length;
    std::vector<std::size_t> kept;
  } cases[] = {
      {printer::kPrintSettingsPageCode, 23, {20}},
      {printer::kMagneticPageCode, 10, {3, 4, 5, 6, 8, 9}},
  };
  for (const auto& c : cases) {
    const auto select = EncodeSelectPage(c.page, SettingsRecord{}, {});
    ASSERT_EQ(select.size(), c.length);
    EXPECT_EQ(select[0], c.page);
    EXPECT_EQ(select[1], c.length - 2);
    for (std::size_t i = 2; i < c.length; ++i) {
      const bool kept = std::find(c.kept.begin(), c.kept.end(), i) != c.kept.end();
      EXPECT_EQ(select[i], kept ? 255 : 0) << "page " << int(c.page) << " byte " << i;
    }
  }
  // The ribbon page has nothing to write, so its select page comes out empty.
  EXPECT_TRUE(EncodeSelectPage(printer::kRibbonPageCode, SettingsRecord{}, {}).empty());
}

TEST(SettingsPagesTest, ReadOnlyValuesOfThePrintSettingsPage) {
  emu::PrinterSetup setup;
  setup.magneticEncoder = 2;
  setup.ribbonKind = emu::ribbon::kYmckk;
  // The five expected values below are what the emulator reports for this setup and page. The test
  // checks they reach the read-only fields unchanged.
  setup.cardLevel = 37;  // the ink level; the film level follows it
  setup.supplyState = 2;
  const SettingsRecord record = Read(emu::PrinterState(setup), printer::kPrintSettingsPageCode);
  EXPECT_EQ(record.magEncoderKind, 2);
  EXPECT_EQ(record.ribbonType, emu::ribbon::kYmckk);
  EXPECT_EQ(record.inkLevel, 37);
  EXPECT_EQ(record.filmLevel, 7);
  EXPECT_EQ(record.cardLevel, 2);
}

// 40000 is above 32767, so this case only passes if the remaining count comes through wider than a
// signed 16-bit value.
TEST(SettingsPagesTest, RibbonPage) {
  const struct {
    std::uint16_t remaining;
    std::string batch;
    std::string lot;
  } cases[] = {{0x1234, "LOT123", "LOT123"}, {7, "AB", "AB"}, {0, "", ""}, {40000, "LOT9", "LOT9"}};
  for (const auto& c : cases) {
    emu::PrinterSetup setup;
    setup.ribbonKind = emu::ribbon::kNoTag;
    setup.ribbonRemaining = c.remaining;
    setup.ribbonBatch = c.batch;
    // A stale lot is in the record before the read. The case with an empty batch shows that the
    // read replaces it, even with an empty string.
    SettingsRecord stale;
    stale.ribbonLot = "OLDLOT";
    const SettingsRecord record = Read(emu::PrinterState(setup), printer::kRibbonPageCode, stale);
    EXPECT_EQ(record.ribbonType, emu::ribbon::kNoTag);
    EXPECT_EQ(record.ribbonRemaining, c.remaining);
    EXPECT_EQ(record.ribbonLot, c.lot);
  }
}

TEST(SettingsPagesTest, NetworkPageRoundTrip) {
  emu::PrinterSetup setup;
  // Each unnamed byte gets a distinct value (0xA0, 0xA1, …), so a shift by one position would show
  // in the comparison with `kept`.
  for (std::size_t i = 0; i < setup.networkPageRest.size(); ++i) setup.networkPageRest[i] = static_cast<std::uint8_t>(0xA0 + i);
  // The name is exactly ten characters and fills its field, which leaves no room for a terminating
  // NUL.
  emu::PrinterState printer(setup, "ABCDEFGHIJ");
  NetworkPageKept kept{};
  SettingsRecord record;
  ASSERT_TRUE(DecodeModePage(printer::kNetworkPageCode, *printer.ModeSense(printer::kNetworkPageCode, emu::SettingSet::kCurrent),
                             record, kept));
  EXPECT_EQ(record.printerName, "ABCDEFGHIJ");  // no NUL on the page
  EXPECT_EQ(record.ipAddress, (Ipv4Bytes{192, 168, 0, 10}));
  EXPECT_EQ(record.subnetMask, (Ipv4Bytes{255, 255, 255, 0}));
  EXPECT_EQ(record.gateway, (Ipv4Bytes{192, 168, 0, 1}));
  EXPECT_EQ(record.addressMode, 1);
  // The decoder copies the page's unnamed bytes into `kept` in order.
  EXPECT_EQ(kept, setup.networkPageRest);

  record.ipAddress = {10, 1, 2, 3};
  record.subnetMask = {255, 0, 0, 0};
  record.gateway = {10, 0, 0, 254};
  record.sessionTimeout = 4;
  record.addressMode = 0;
  record.startupInterface = 1;
  // Encoding puts `kept` back into the page, so a write does not change the bytes this program has
  // no names for.
  const auto select = EncodeSelectPage(printer::kNetworkPageCode, record, kept);
  // 80 bytes in all, so the length byte is 80 − 2 = 78.
  ASSERT_EQ(select.size(), 80u);
  EXPECT_EQ(select[1], 78);
  // The name occupies page bytes 17 through 26, and the unnamed bytes start right after it at 27.
  EXPECT_EQ(std::string(select.begin() + 17, select.begin() + 27), "ABCDEFGHIJ");
  EXPECT_TRUE(std::equal(kept.begin(), kept.end(), select.begin() + 27));
  // Writing to the saved set lets the checks below read each item back by id.
  ASSERT_EQ(printer.ModeSelect(select, true), 0u);
  EXPECT_EQ(printer.Setting(S::kIpAddress, emu::SettingSet::kSaved), (std::vector<std::uint8_t>{10, 1, 2, 3}));
  EXPECT_EQ(printer.Setting(S::kSubnetMask, emu::SettingSet::kSaved), (std::vector<std::uint8_t>{255, 0, 0, 0}));
  EXPECT_EQ(printer.Setting(S::kGateway, emu::SettingSet::kSaved), (std::vector<std::uint8_t>{10, 0, 0, 254}));
  EXPECT_EQ(printer.Setting(S::kSessionTimeout, emu::SettingSet::kSaved), std::vector<std::uint8_t>{4});
  EXPECT_EQ(printer.Setting(S::kAddressMode, emu::SettingSet::kSaved), std::vector<std::uint8_t>{0});
  EXPECT_EQ(printer.Setting(S::kStartupInterface, emu::SettingSet::kSaved), std::vector<std::uint8_t>{1});

  // A shorter name ends with its NUL, and the bytes after it are zero.
  record.printerName = "ZK";
  const auto shorter = EncodeSelectPage(printer::kNetworkPageCode, record, kept);
  EXPECT_EQ(std::vector<std::uint8_t>(shorter.begin() + 17, shorter.begin() + 27),
            (std::vector<std::uint8_t>{'Z', 'K', 0, 0, 0, 0, 0, 0, 0, 0}));
  ASSERT_EQ(printer.ModeSelect(shorter, true), 0u);
  // Reading back gives "ZK" rather than "ZK" followed by eight NULs.
  EXPECT_EQ(Read(printer, printer::kNetworkPageCode).printerName, "ZK");
}

// A reply from the magnetic page is offered as each of the other three pages, and then an empty
// reply is offered as the magnetic page. Every one must be refused, and the value 9 placed in the
// record beforehand must survive all four.
TEST(SettingsPagesTest, AnAnswerOfAnotherPageChangesNothing) {
  emu::PrinterState printer;
  const auto reply = *printer.ModeSense(printer::kMagneticPageCode, emu::SettingSet::kCurrent);
  SettingsRecord record;
  record.isoCoercivity = 9;
  NetworkPageKept kept{};
  for (const std::uint8_t page : {printer::kRibbonPageCode, printer::kPrintSettingsPageCode, printer::kNetworkPageCode}) {
    EXPECT_FALSE(DecodeModePage(page, reply, record, kept));
  }
  EXPECT_FALSE(DecodeModePage(printer::kMagneticPageCode, {}, record, kept));
  EXPECT_EQ(record.isoCoercivity, 9);
}

TEST(SettingsPagesTest, AShortAnswerLeavesTheFieldsItDoesNotReach) {
  emu::PrinterState printer;
  auto reply = *printer.ModeSense(printer::kPrintSettingsPageCode, emu::SettingSet::kCurrent);
  // 4 + 30 = 34 bytes: the four-byte reply header, then page bytes 0 through 29.
  reply.resize(4 + 30);  // through page byte 29
  SettingsRecord record;
  record.buzzer = 7;          // page byte 45
  record.retransferTemperature = 7;  // page byte 33
  NetworkPageKept kept{};
  ASSERT_TRUE(DecodeModePage(printer::kPrintSettingsPageCode, reply, record, kept));
  EXPECT_EQ(record.buzzer, 7);
  EXPECT_EQ(record.retransferTemperature, 7);
  // coolingWait is 0 here, whether it kept the record's default or was read.
  EXPECT_EQ(record.coolingWait, 0);
  EXPECT_EQ(record.laminateStandby, 0);  // byte 23 was there
}

// A record whose every printer field differs from the default record.
SettingsRecord Filled() {
  // Every written field takes its non-default test value, and each read-only and network field is
  // set as well. A field that is restored, or wrongly left out, therefore shows against a default
  // record.
  SettingsRecord r;
  for (const SettingCase& c : kWrittenFields) r.*c.field = c.value;
  r.ribbonType = 4;
  r.ribbonRemaining = 300;
  r.ribbonLot = "LOT";
  r.magEncoderKind = 2;
  r.filmLevel = 3;
  r.inkLevel = 30;
  r.cardLevel = 1;
  r.ipAddress = {1, 2, 3, 4};
  r.subnetMask = {5, 6, 7, 8};
  r.gateway = {9, 10, 11, 12};
  r.sessionTimeout = 2;
  r.addressMode = 1;
  r.startupInterface = 1;
  r.printerName = "NAME";
  r.totalCardCount = 1;
  r.macAddress = {1, 2, 3, 4, 5, 6};
  return r;
}

// RestorePageFields starts from a default record and must copy from the backup exactly the fields
// of one page. A field belonging to another page appearing in the result, or one of this page's
// fields missing, breaks the equality.
TEST(SettingsPagesTest, AFailedReadTakesBackExactlyItsPagesFields) {
  // The filled record converts straight into a SettingsBackup.
  const SettingsBackup backup = Filled();
  const struct {
    std::uint8_t page;
    std::vector<Field> fields;
  } cases[] = {
      {printer::kRibbonPageCode, {&SettingsRecord::ribbonType}},
      {printer::kMagneticPageCode, {&SettingsRecord::isoCoercivity, &SettingsRecord::magRetries}},
      {printer::kPrintSettingsPageCode,
       {&SettingsRecord::ribbonType, &SettingsRecord::magEncoderKind, &SettingsRecord::filmLevel,
        &SettingsRecord::inkLevel, &SettingsRecord::cardLevel, &SettingsRecord::contactIcEncoder,
        &SettingsRecord::buzzer, &SettingsRecord::lowTempStandby, &SettingsRecord::curlColumn}},
      {printer::kNetworkPageCode,
       {&SettingsRecord::sessionTimeout, &SettingsRecord::addressMode, &SettingsRecord::startupInterface}},
  };
  for (const auto& c : cases) {
    SettingsRecord record;
    RestorePageFields(c.page, record, backup);
    SettingsRecord expected;
    for (const Field f : c.fields) expected.*f = backup.*f;
    // The ribbon page also brings back the remaining count and the lot, which are not 16-bit
    // member fields and cannot go in the list above.
    if (c.page == printer::kRibbonPageCode) {
      expected.ribbonRemaining = backup.ribbonRemaining;
      expected.ribbonLot = backup.ribbonLot;
    }
    if (c.page == printer::kPrintSettingsPageCode) {
      // The print-settings page takes back every written field whose item PageOf places on it.
      // This overlaps the list above, which does no harm.
      for (const SettingCase& s : kWrittenFields) {
        if (PageOf(s.id) == c.page) expected.*s.field = backup.*s.field;
      }
    }
    // The network page also brings back its addresses and its name, which are not 16-bit member
    // fields.
    if (c.page == printer::kNetworkPageCode) {
      expected.ipAddress = backup.ipAddress;
      expected.subnetMask = backup.subnetMask;
      expected.gateway = backup.gateway;
      expected.printerName = backup.printerName;
    }
    EXPECT_EQ(record, expected) << "page " << int(c.page);
  }
}

// The raw counters are unsigned 32-bit values, but the record holds signed ones. In the second
// case, 0x7FFFFFFF and 1 come through, while 0x80000000 and 0xFFFFFFFF, which do not fit, are
// stored as 0.
TEST(SettingsPagesTest, CounterLogPage) {
  const struct {
    std::array<std::uint32_t, 4> raw;
    std::array<std::int32_t, 4> stored;
  } cases[] = {
      {{12, 5, 70000, 999}, {12, 5, 70000, 999}},
      {{0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 1}, {0x7FFFFFFF, 0, 0, 1}},
  };
  for (const auto& c : cases) {
    emu::PrinterSetup setup;
    setup.counters = c.raw;
    const auto page = *emu::PrinterState(setup).LogPage(printer::kCounterLogPageCode);
    SettingsRecord record;
    ASSERT_TRUE(DecodeCounterLog(page, record));
    EXPECT_EQ((std::array{record.totalCardCount, record.cardCount, record.headPrintCount, record.cleaningCount}),
              c.stored);
  }
  SettingsRecord record;
  record.cleaningCount = 5;
  // The status log page is not the counter page. It must be refused, and cleaningCount keeps the 5
  // set just before.
  const auto status = *emu::PrinterState().LogPage(printer::kStatusLogPageCode);
  EXPECT_FALSE(DecodeCounterLog(status, record));
  // Cut inside the third counter: the last two keep their values.
  emu::PrinterSetup setup;
  setup.counters = {1, 2, 3, 4};
  // The same record is used again, so cleaningCount still holds the 5 from the status-page check.
  auto page = *emu::PrinterState(setup).LogPage(printer::kCounterLogPageCode);
  page.resize(26);
  record.headPrintCount = 9;
  ASSERT_TRUE(DecodeCounterLog(page, record));
  EXPECT_EQ(record.cardCount, 2);
  EXPECT_EQ(record.headPrintCount, 9);
  EXPECT_EQ(record.cleaningCount, 5);
}

TEST(SettingsPagesTest, InquiryVersions) {
  emu::PrinterSetup setup;
  setup.firmwareVersion = "2.5";
  setup.configNumber = 5;
  setup.tableNumber = 0x1A;
  setup.laminator1 = true;
  setup.laminator2 = false;
  setup.magneticEncoder = 0;
  const emu::PrinterState printer(setup);
  UnitVersions versions;
  DecodeInquiry(emu::InquiryData(printer, "ZK-710"), versions);
  EXPECT_EQ(versions.printer, "2.5");
  EXPECT_EQ(versions.magUnit, "???");
  EXPECT_EQ(versions.laminator1, "1.30");
  EXPECT_EQ(versions.laminator2, "???");
  EXPECT_EQ(versions.flipper, "1.40");
  EXPECT_EQ(versions.config, 5);
  EXPECT_EQ(versions.table, 0x1A);
  // Given five bytes, VersionText keeps only the first four.
  const std::uint8_t full[] = {'A', 'B', 'C', 'D', 'E'};
  EXPECT_EQ(VersionText(full), "ABCD");
}

// count is 0 only when both names are empty, and 1 when either one is present. Both lists still
// hold one entry each, even when that entry is an empty string.
TEST(SettingsPagesTest, JobLists) {
  const struct {
    printer::JobInfo info;
    std::int16_t count;
  } cases[] = {{{u"", u""}, 0}, {{u"alice", u""}, 1}, {{u"", u"badge"}, 1}, {{u"bob", u"report"}, 1}};
  for (const auto& c : cases) {
    const JobLists jobs = JobListsOf(c.info);
    EXPECT_EQ(jobs.count, c.count);
    EXPECT_EQ(jobs.userNames, std::vector<std::u16string>{c.info.userName});
    EXPECT_EQ(jobs.documentNames, std::vector<std::u16string>{c.info.documentName});
  }
}

}  // namespace
}  // namespace zk::statmon
