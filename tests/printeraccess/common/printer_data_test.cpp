// The shared printer-data definitions: the item walk and its bounds, the job
// pages built for the USB port monitor, the tables' USB places, the clock and
// card-position encodings.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "printeraccess/common/job_mode_pages.h"
#include "printeraccess/common/mode_pages.h"
#include "printeraccess/common/printer_items.h"

namespace zk::printer {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Concatenates one setting item per pair, in the given order, into a record for BuildJobModePages.
// An id listed twice yields two items.
Bytes Record(std::initializer_list<std::pair<std::uint8_t, std::uint8_t>> items) {
  Bytes record;
  for (const auto& [id, value] : items) {
    const auto item = MakeSettingItem(id, value);
    record.insert(record.end(), item.begin(), item.end());
  }
  return record;
}

// The layout is id, size, value length, value, with size counting every byte after the size byte.
// Item 3 has size 6: the length byte 4, four value bytes and one pad byte, eight bytes in all.
// Item 9 claims six bytes where only three remain, so it is missing.
TEST(FindItemTest, FindsValuesAndTreatsAnItemRunningPastTheEndAsMissing) {
  // Item 3 of 4 bytes (8-byte item), item 70 of one byte, then item 9 whose
  // value would run past the list.
  const Bytes list = {3, 6, 4, 192, 168, 0, 10, 0, 70, 2, 1, 5, 9, 6, 4, 1, 2};
  ASSERT_TRUE(FindItem(list, 3));
  EXPECT_EQ(Bytes(FindItem(list, 3)->begin(), FindItem(list, 3)->end()), (Bytes{192, 168, 0, 10}));
  EXPECT_EQ(FindByteItem(list, 70), 5);
  EXPECT_FALSE(FindItem(list, 9));
  EXPECT_FALSE(FindItem(list, 42));
  // A header cut short is missing too.
  EXPECT_FALSE(FindItem(Bytes{3, 6}, 3));
  EXPECT_FALSE(FindItem(Bytes{}, 3));
}

// The walk moves past the size byte plus size bytes. Item 1 therefore ends at offset 12, even
// though its value is one byte, and item 2 is found there.
TEST(FindItemTest, AdvancesBySizeNotByValueLength) {
  // The first item's size says 10 bytes follow; the second starts after them.
  const Bytes list = {1, 10, 1, 7, 0, 0, 0, 0, 0, 0, 0, 0, 2, 2, 1, 9};
  EXPECT_EQ(FindByteItem(list, 1), 7);
  EXPECT_EQ(FindByteItem(list, 2), 9);
}

struct LaminateCase {
  std::uint8_t mode;
  bool sideA;
  bool sideB;
};

class JobPagesLaminateTest : public testing::TestWithParam<LaminateCase> {};

// Side A values 10 to 14 must land at select bytes 4 to 8, and side B values 20 to 24 at bytes 15
// to 19. The mode goes to byte 2, and every byte no item fills stays 255.
TEST_P(JobPagesLaminateTest, CarriesTheLaminateSettingsOfItsMode) {
  const LaminateCase c = GetParam();
  // The driver's rule: item 200, then 201-205 for modes 0 and 1, 206-210 for 1 and 3.
  Bytes record = Record({{setting::kLaminateMode, c.mode}});
  for (std::uint8_t i = 0; i < setting::kLaminateSideItems; ++i) {
    if (c.sideA) {
      const auto item = MakeSettingItem(static_cast<std::uint8_t>(setting::kLaminateAFirst + i), 10 + i);
      record.insert(record.end(), item.begin(), item.end());
    }
    if (c.sideB) {
      const auto item = MakeSettingItem(static_cast<std::uint8_t>(setting::kLaminateBFirst + i), 20 + i);
      record.insert(record.end(), item.begin(), item.end());
    }
  }
  const JobModePages pages = BuildJobModePages(record);
  std::array<std::uint8_t, kLaminatorSelectSize> expected{};
  expected.fill(255);
  expected[0] = 0x2C;
  expected[1] = 22;
  expected[2] = c.mode;
  for (std::uint8_t i = 0; i < 5; ++i) {
    if (c.sideA) expected[4 + i] = static_cast<std::uint8_t>(10 + i);
    if (c.sideB) expected[15 + i] = static_cast<std::uint8_t>(20 + i);
  }
  EXPECT_EQ(pages.laminator, expected);
}

// Each of the four modes is given only the sides the rule assigns it. Mode 2 sends no side items,
// so only its mode byte differs from 255.
INSTANTIATE_TEST_SUITE_P(Modes, JobPagesLaminateTest,
                         testing::Values(LaminateCase{0, true, false}, LaminateCase{1, true, true},
                                         LaminateCase{2, false, false}, LaminateCase{3, false, true}));

// With an empty record, each page is its code byte, its length byte, then 255 throughout. For the
// 10-byte magnetic page the length 8 counts the bytes after those two.
TEST(JobPagesTest, AJobLeavingEverythingToThePrinterSendsOnlyCodesLengthsAnd255) {
  const JobModePages pages = BuildJobModePages({});
  std::array<std::uint8_t, kPrintSettingsSelectSize> print{};
  print.fill(255);
  print[0] = 0x28;
  print[1] = 21;
  EXPECT_EQ(pages.printSettings, print);
  EXPECT_EQ(pages.magnetic, (std::array<std::uint8_t, 10>{0x2A, 8, 255, 255, 255, 255, 255, 255, 255, 255}));
  EXPECT_EQ(pages.laminator[0], 0x2C);
  EXPECT_EQ(pages.laminator[1], 22);
  EXPECT_TRUE(std::all_of(pages.laminator.begin() + 2, pages.laminator.end(), [](auto b) { return b == 255; }));
}

// Every mapped setting is traced to its byte. Setting 87 with value 15 lands at select byte 10,
// and setting 42 goes to magnetic byte 2. Bytes 2, 3 and 12, which no setting names, keep 255.
TEST(JobPagesTest, PutsEachPrintSettingAtItsSelectByte) {
  // Settings 76, 77, 78, 79, 80, 91, 87, 85, 70, 71, 74, 75 go to select
  // bytes 4-11 and 13-16; curl correction off is 79 = 10 with 80 = 4.
  const Bytes record = Record({{70, 1}, {71, 1}, {74, 2}, {75, 3}, {76, 4}, {77, 0}, {78, 12},
                               {79, kCurlCorrectionOff}, {80, kCurlSpeedWhenOff}, {85, 1}, {87, 15}, {91, 1},
                               {42, 2}, {20, 2}});
  const JobModePages pages = BuildJobModePages(record);
  const std::array<std::uint8_t, kPrintSettingsSelectSize> expected{
      0x28, 21, 255, 255, 4, 0, 12, 10, 4, 1, 15, 1, 255, 1, 1, 2, 3, 255, 255, 255, 255, 255, 255};
  EXPECT_EQ(pages.printSettings, expected);  // the card kind (20) is no job setting
  EXPECT_EQ(pages.magnetic[2], 2);
}

// Mode-page places must fit inside their page and start at distinct bytes. The two sets span all
// three tables, so a setting, a property and a status item can't share a place. A select byte of 2
// or more keeps the code and length bytes untouched.
TEST(ItemTablesTest, EveryUsbPlaceLiesInsideItsPageAndNoTwoSharePlaces) {
  std::set<std::pair<int, int>> senseUsed;
  std::set<std::pair<int, int>> selectUsed;
  // An ASSERT inside this lambda returns only from the lambda, so the loops below go on to the
  // next definition after a failure.
  const auto check = [&](const ItemDefinition& d) {
    if (d.usb.kind != UsbPlaceKind::kModePage) return;
    const ModePageDefinition* page = FindModePage(d.usb.code);
    ASSERT_NE(page, nullptr) << int{d.id};
    if (d.usb.senseByte >= 0) {
      EXPECT_LE(static_cast<std::size_t>(d.usb.senseByte) + d.valueLength, page->senseLength) << int{d.id};
      EXPECT_TRUE(senseUsed.insert({d.usb.code, d.usb.senseByte}).second) << int{d.id};
    }
    if (d.usb.selectByte >= 0) {
      EXPECT_LE(static_cast<std::size_t>(d.usb.selectByte) + d.valueLength, page->selectLength) << int{d.id};
      EXPECT_GE(d.usb.selectByte, 2) << int{d.id};
      EXPECT_TRUE(selectUsed.insert({d.usb.code, d.usb.selectByte}).second) << int{d.id};
    }
  };
  for (const auto& d : kSettingItems) check(d);
  for (const auto& d : kPropertyItems) check(d);
  for (const auto& d : kStatusItems) check(d);
  // Two places the port monitors read by number.
  EXPECT_EQ(FindDefinition(kPropertyItems, property::kMagneticEncoderKind)->usb.senseByte, 21);
  EXPECT_EQ(FindDefinition(kStatusItems, status::kRibbonKind)->usb.senseByte, 6);
  // Where select byte = sense byte - 4.
  for (const auto& d : kSettingItems) {
    if ((d.usb.code == kMagneticPageCode || d.usb.code == kNetworkPageCode) && d.usb.kind == UsbPlaceKind::kModePage) {
      EXPECT_EQ(d.usb.selectByte, d.usb.senseByte - 4) << int{d.id};
    }
  }
}

// Each id in the network job order must be a known setting with a one-byte value. The set size
// equals the list size only if no id repeats.
TEST(ItemTablesTest, JobItemOrdersNameOnlySettingsOfOneByte) {
  for (const std::uint8_t id : kNetworkJobItemOrder) {
    const ItemDefinition* d = FindDefinition(kSettingItems, id);
    ASSERT_NE(d, nullptr) << int{id};
    EXPECT_EQ(d->valueLength, 1);
  }
  EXPECT_EQ(std::set<std::uint8_t>(kNetworkJobItemOrder.begin(), kNetworkJobItemOrder.end()).size(),
            kNetworkJobItemOrder.size());
}

// The year is stored as its offset from 1900, so 2026 gives 126. Month and day count from zero, so
// 1 January encodes as 0, 0. The time fields pass through as they are, and the last two bytes are
// 0.
TEST(PrinterClockTest, FirstOfJanuaryIsMonthZeroDayZero) {
  const PrinterClock clock{2026, 1, 1, 13, 5, 59};
  EXPECT_EQ(EncodePrinterClock(clock), (std::array<std::uint8_t, 8>{126, 0, 0, 13, 5, 59, 0, 0}));
  const auto bytes = EncodePrinterClock({1999, 12, 31, 23, 59, 0});
  EXPECT_EQ(DecodePrinterClock(bytes), (PrinterClock{1999, 12, 31, 23, 59, 0}));
}

// Bit 0x04 of byte 0 marks no card. When it is set, byte 1 is the kind and byte 7 is ignored. When
// it is clear, byte 7 is the position. Encoding a carded position writes only byte 7 and drops the
// kind byte that was read.
TEST(CardPositionTest, NoCardBitDecidesWhichFieldCounts) {
  const std::array<std::uint8_t, 8> noCard{0x04, 0x01, 0, 0, 0, 0, 0, 3};
  const CardPosition a = DecodeCardPosition(noCard);
  EXPECT_TRUE(a.noCard);
  EXPECT_EQ(a.noCardKind, 1);
  EXPECT_EQ(a.positionCode, 0);  // byte 7 means nothing without a card
  const std::array<std::uint8_t, 8> atHead{0, 0x01, 0, 0, 0, 0, 0, 3};
  const CardPosition b = DecodeCardPosition(atHead);
  EXPECT_FALSE(b.noCard);
  EXPECT_EQ(b.positionCode, 3);
  EXPECT_EQ(EncodeCardPosition(b), (std::array<std::uint8_t, 8>{0, 0, 0, 0, 0, 0, 0, 3}));
}

}  // namespace
}  // namespace zk::printer
