// The job-start parameters and the printer-settings items built from a job's
// settings.
#include <gtest/gtest.h>

#include <memory>

#include "driver/graphics/core/job_records.h"
#include "driver/settings/defaults.h"

namespace zk::graphics {
namespace {

using Items = std::vector<spool::PrinterSettingItem>;

// Builds a default settings record and copies its devmode to the heap, so each test edits its own
// copy.
std::unique_ptr<settings::PrivateDevmode> Defaults() {
  auto record = std::make_unique<settings::DriverSettingsRecord>();
  settings::BuildDefaultSettings(*record, std::nullopt);
  return std::make_unique<settings::PrivateDevmode>(record->devmode);
}

// Every printer setting given a value the printer does not keep.
void SetAllPrinterSettings(settings::PrivateDevmode& dm) {
  // Turns the switch on and gives the 22 listed fields the values 1 to 22, in the order of the
  // list.
  auto& b = dm.printerSettings;
  b.printerSettingsEnabled = 1;
  BYTE v = 1;
  for (BYTE* field : {&b.kLevel, &b.sp1Level, &b.sp2Level, &b.kFine, &b.coolTime, &b.mgPrint, &b.rtTemp, &b.rtSpeedA,
                      &b.rtSpeedB, &b.cdTemp, &b.cdSpeed, &b.coercivity, &b.posiA, &b.posiB, &b.tempA, &b.tempB,
                      &b.speedA, &b.speedB, &b.fanA, &b.fanB, &b.timeA, &b.timeB}) {
    *field = v++;
  }
}

std::vector<std::uint8_t> Numbers(const Items& items) {
  std::vector<std::uint8_t> numbers;
  for (const auto& i : items) numbers.push_back(i.itemNumber);
  return numbers;
}

// Side mode 32 comes out as 33, and the card flag bits 0x17 come out as 0x1001, not as they were
// stored.
TEST(JobParameters, ComeFromTheJobSettingsAndCardFlags) {
  auto dm = Defaults();
  dm->options.copies = 7;
  dm->job.sideMode = 32;
  dm->job.jobHeaderByte = 0xA5;
  dm->job.magneticOption = 17;
  dm->job.icOption = 49;
  dm->job.cardFlags = 0x01 | 0x02 | 0x10 | 0x04;  // reverse before eject, turn after load, back first, and an unused bit
  const auto p = MakeJobParameters(*dm);
  EXPECT_EQ(p, (spool::JobParameters{.copies = 7,
                                     .sideMode = 33,
                                     .jobHeaderByte = 0xA5,
                                     .magneticOption = 17,
                                     .icOption = 49,
                                     .flags = 0x1001}));
}

TEST(PrinterSettingItems, DefaultsKeepThePrintersOwnValuesAndGiveNoItem) {
  EXPECT_TRUE(MakePrinterSettingItems(*Defaults()).empty());
}

// Twenty-three items: the eleven letter items, '*' for coercivity (allowed by magnetic option 16),
// laminate item 200 and the ten items 201 to 210.
TEST(PrinterSettingItems, AllTwentyThreeInTheirOrder) {
  auto dm = Defaults();
  SetAllPrinterSettings(*dm);
  dm->job.magneticOption = 16;
  dm->printerSettings.laminateMode = 1;
  const Items items = MakePrinterSettingItems(*dm);
  EXPECT_EQ(Numbers(items), (std::vector<std::uint8_t>{'F', 'J', 'K', 'G', 'W', 'U', 'L', 'M', 'N', 'O', 'P', '*', 200,
                                                        201, 202, 203, 204, 205, 206, 207, 208, 209, 210}));
  // Stored speeds 8 and 9 go out as 12 - value.
  EXPECT_EQ(items[7].value, 4);
  // The field set to 9 goes out as 12 - 9 = 3.
  EXPECT_EQ(items[8].value, 3);
  EXPECT_EQ(items[0].value, 1);
  EXPECT_EQ(items[12].value, 1);  // the laminate mode itself
  EXPECT_EQ(items[13].value, dm->printerSettings.posiA);
  EXPECT_EQ(items[18].value, dm->printerSettings.posiB);
}

// Changing only speed A from the defaults gives the single item 77, with 12 - 5 = 7.
TEST(PrinterSettingItems, StoredFiveAtSpeedAGivesSeven) {
  auto dm = Defaults();
  dm->printerSettings.printerSettingsEnabled = 1;
  dm->printerSettings.rtSpeedA = 5;
  EXPECT_EQ(MakePrinterSettingItems(*dm), (Items{{.itemNumber = 77, .value = 7}}));
}

// Laminate mode 2 gives item 200 whether the switch is off or, with the switch on, no side is
// printed; the other printer settings need both.
TEST(PrinterSettingItems, PrintSettingsNeedPrintingAndTheSwitch) {
  auto dm = Defaults();
  SetAllPrinterSettings(*dm);
  dm->printerSettings.laminateMode = 2;
  dm->printerSettings.printerSettingsEnabled = 0;
  EXPECT_EQ(Numbers(MakePrinterSettingItems(*dm)), std::vector<std::uint8_t>{200});

  dm->printerSettings.printerSettingsEnabled = 1;
  dm->job.sideMode = 0;
  EXPECT_EQ(Numbers(MakePrinterSettingItems(*dm)), std::vector<std::uint8_t>{200});
}

// A 255 drops only its own item: 'J' and 'N' go, and laminate mode 255 removes every item from 200
// up; '*' is absent because the magnetic option stays at its default.
TEST(PrinterSettingItems, ByteOf255IsSkippedOnItsOwn) {
  auto dm = Defaults();
  SetAllPrinterSettings(*dm);
  dm->printerSettings.sp1Level = 255;
  dm->printerSettings.rtSpeedB = 255;
  dm->printerSettings.laminateMode = 255;
  EXPECT_EQ(Numbers(MakePrinterSettingItems(*dm)),
            (std::vector<std::uint8_t>{'F', 'K', 'G', 'W', 'U', 'L', 'M', 'O', 'P'}));
}

struct LaminateCase {
  BYTE mode;
  std::vector<std::uint8_t> numbers;
};

class LaminateItems : public ::testing::TestWithParam<LaminateCase> {};

// With the switch off, only the laminate items remain to compare.
TEST_P(LaminateItems, FollowTheLaminateMode) {
  auto dm = Defaults();
  SetAllPrinterSettings(*dm);
  dm->printerSettings.printerSettingsEnabled = 0;
  dm->printerSettings.laminateMode = GetParam().mode;
  EXPECT_EQ(Numbers(MakePrinterSettingItems(*dm)), GetParam().numbers);
}

// Mode 0 gives 200 to 205, mode 1 gives 200 to 210, mode 2 only 200, mode 3 gives 200 and 206 to
// 210, and 255 gives none.
INSTANTIATE_TEST_SUITE_P(Modes, LaminateItems,
                         ::testing::Values(LaminateCase{0, {200, 201, 202, 203, 204, 205}},
                                           LaminateCase{1, {200, 201, 202, 203, 204, 205, 206, 207, 208, 209, 210}},
                                           LaminateCase{2, {200}},
                                           LaminateCase{3, {200, 206, 207, 208, 209, 210}},
                                           LaminateCase{255, {}}));

// Coercivity alone gives no item until magnetic option 17 is set.
TEST(PrinterSettingItems, CoercivityOnlyWithAMagneticOption) {
  auto dm = Defaults();
  dm->printerSettings.coercivity = 1;
  EXPECT_TRUE(MakePrinterSettingItems(*dm).empty());
  dm->job.magneticOption = 17;
  EXPECT_EQ(MakePrinterSettingItems(*dm), (Items{{.itemNumber = '*', .value = 1}}));
}

}  // namespace
}  // namespace zk::graphics
