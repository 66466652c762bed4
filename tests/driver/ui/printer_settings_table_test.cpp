// The printer-settings dialog and the laminate page, read from and stored
// into the record's one-byte settings.
#include "driver/graphics/core/job_records.h"
#include "driver/settings/defaults.h"
#include "driver/ui/printer_settings_table.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace {

using namespace zk::ui;
using zk::settings::PrinterSettingBytes;

// Takes the trackbar fields from the tables themselves, so a row added there is covered here too;
// printerSettingsEnabled stays 0.
PrinterSettingBytes AllDefault() {
  PrinterSettingBytes bytes{};
  for (const auto& setting : PrinterTrackbars()) bytes.*setting.field = 255;
  for (const auto& setting : LaminateTrackbars()) bytes.*setting.field = 255;
  bytes.kFine = bytes.mgPrint = bytes.rtTemp = bytes.rtSpeedA = bytes.rtSpeedB = bytes.cdTemp = bytes.cdSpeed = 255;
  bytes.laminateMode = 255;
  return bytes;
}

TEST(PrinterSettingsTableTest, AllDefaultOpensUncheckedAndStoresBack255) {
  const PrinterSettingBytes bytes = AllDefault();
  const PrinterSettingsState state = OpenPrinterSettings(bytes);
  // The three level rows open at position 3, the "0" text, and the seconds row opens at position
  // 0.
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(state.trackbars[i], (CheckedValue{false, 3}));  // "0"
  EXPECT_EQ(state.trackbars[3], (CheckedValue{false, 0}));                                      // "0 sec"
  EXPECT_EQ(TextsOf(PrinterTrackbars()[0].texts)[state.trackbars[0].position], u"0");
  EXPECT_FALSE(state.retransfer);
  // With no retransfer bytes the grids rest at row 3, column 12, and with no bend bytes the remedy
  // is on.
  EXPECT_EQ(state.retransferRow, 3);
  EXPECT_EQ(state.frontColumn, 12);
  EXPECT_EQ(state.backColumn, 12);
  EXPECT_FALSE(state.bend);
  EXPECT_TRUE(state.disableRemedy);
  // Starts from zeros so each 255 checked below was written by StorePrinterSettings and not left
  // over.
  PrinterSettingBytes stored{};
  StorePrinterSettings(state, stored);
  EXPECT_EQ(stored.kLevel, 255);
  EXPECT_EQ(stored.coolTime, 255);
  EXPECT_EQ(stored.kFine, 255);
  EXPECT_EQ(stored.mgPrint, 255);
  EXPECT_EQ(stored.rtTemp, 255);
  EXPECT_EQ(stored.rtSpeedB, 255);
  EXPECT_EQ(stored.cdTemp, 255);
  EXPECT_EQ(stored.cdSpeed, 255);
}

TEST(PrinterSettingsTableTest, GridsShareTheRowAndTheRemedyStoresItsMarks) {
  PrinterSettingsState state = OpenPrinterSettings(AllDefault());
  state.retransfer = true;
  // The control id maps back to grid 0, row 5, column 0.
  const auto front = CellOfControl(kFrontRetransferGrid.CellId(5, 0));
  ASSERT_TRUE(front);
  EXPECT_EQ(*front, (GridCell{0, 5, 0}));
  // Picking a front cell moves the shared row to 5 and leaves the back column at its default 12.
  SelectRetransferCell(state, *front);
  state.bend = true;
  state.disableRemedy = true;
  state.trackbars[1] = {true, 8};
  state.pairs[0] = {true, 1};  // "Fine"
  state.pairs[1] = {true, 0};  // "Off"
  PrinterSettingBytes stored = AllDefault();
  StorePrinterSettings(state, stored);
  // The remedy writes 10 and 4 into the bend bytes in place of a cell; the pairs store their
  // option index, 1 and 0.
  EXPECT_EQ(stored.rtTemp, 5);
  EXPECT_EQ(stored.rtSpeedA, 0);
  EXPECT_EQ(stored.rtSpeedB, 12);  // the back grid's column, in row 5
  EXPECT_EQ(stored.cdTemp, 10);
  EXPECT_EQ(stored.cdSpeed, 4);
  EXPECT_EQ(stored.sp1Level, 8);
  EXPECT_EQ(stored.kFine, 1);
  EXPECT_EQ(stored.mgPrint, 0);
  EXPECT_EQ(stored.kLevel, 255);
  // And back: the same state opens again.
  EXPECT_EQ(OpenPrinterSettings(stored), state);

  // A back cell moves the row to 1 and keeps the front column 0 from the earlier pick.
  SelectRetransferCell(state, *CellOfControl(kBackRetransferGrid.CellId(1, 7)));
  EXPECT_EQ(state.retransferRow, 1);
  EXPECT_EQ(state.frontColumn, 0);
  EXPECT_EQ(state.backColumn, 7);
  // With the remedy off, the bend cell's row and column are stored as they are: 2 and 4.
  state.disableRemedy = false;
  state.bendRow = 2;
  state.bendColumn = 4;
  StorePrinterSettings(state, stored);
  EXPECT_EQ(stored.cdTemp, 2);
  EXPECT_EQ(stored.cdSpeed, 4);
}

TEST(PrinterSettingsTableTest, GridControlIdsAreDistinctAndMapBack) {
  std::set<int> ids;
  for (std::size_t g = 0; g < kGrids.size(); ++g) {
    for (int row = 0; row < kGrids[g].rows; ++row) {
      for (int column = 0; column < kGrids[g].columns; ++column) {
        const int id = kGrids[g].CellId(row, column);
        // insert's second is false on a repeat, which flags two cells sharing an id.
        EXPECT_TRUE(ids.insert(id).second) << id;
        EXPECT_EQ(CellOfControl(id), (GridCell{g, row, column}));
      }
    }
  }
  // Two grids of 6 by 13 cells and one of 6 by 5 make 186 ids.
  EXPECT_EQ(ids.size(), 6u * 13 * 2 + 6 * 5);
  // Ids that no cell uses map to no cell.
  for (const int outside : {10013, 10600, 30005, 9999, 4672}) EXPECT_EQ(CellOfControl(outside), std::nullopt) << outside;
}

TEST(PrinterSettingsTableTest, ValueTextsCoverEachTrackbarRange) {
  struct Case {
    ValueTexts texts;
    std::size_t count;
    std::u16string first, last;
  };
  const Case cases[] = {
      {ValueTexts::kLevel, 9, u"-3", u"+5"},
      {ValueTexts::kSeconds, 16, u"0 sec", u"15 sec"},
      {ValueTexts::kPatchPosition, 15, u"-7", u"+7"},
      {ValueTexts::kTemperature, 17, u"120 degC", u"200 degC"},
      {ValueTexts::kSpeed, 17, u"2.0 mm/s", u"10.0 mm/s"},
      {ValueTexts::kFan, 5, u"Off", u"Full"},
      {ValueTexts::kCoolTime, 7, u"0 sec", u"30 sec"},
  };
  for (const Case& c : cases) {
    const auto texts = TextsOf(c.texts);
    ASSERT_EQ(texts.size(), c.count);
    EXPECT_EQ(texts.front(), c.first);
    EXPECT_EQ(texts.back(), c.last);
  }
  // Speed rises by 0.5 per step from 2.0, so index 1 is 2.5; level index 3 is "0".
  EXPECT_EQ(TextsOf(ValueTexts::kSpeed)[1], u"2.5 mm/s");
  EXPECT_EQ(TextsOf(ValueTexts::kLevel)[3], u"0");
}

TEST(PrinterSettingsTableTest, LaminatePageKeepsTheValuesOfADisabledSide) {
  PrinterSettingBytes bytes = AllDefault();
  bytes.laminateMode = 2;  // pass through
  bytes.posiA = 14;
  bytes.timeB = 6;
  // values follows the laminate rows: index 0 is posiA and index 9 is timeB, each opened checked
  // with its stored byte, while the 255 in values[1] opens unchecked at 0.
  LaminateState state = OpenLaminate(bytes);
  EXPECT_EQ(LaminateModes()[state.modeIndex].name, u"Pass through");
  // Stored mode 2 enables neither side, yet the side values are still read.
  EXPECT_EQ(LaminateSidesEnabled(2), (std::array<bool, 2>{false, false}));
  EXPECT_EQ(state.values[0], (CheckedValue{true, 14}));
  EXPECT_EQ(state.values[9], (CheckedValue{true, 6}));
  EXPECT_EQ(state.values[1], (CheckedValue{false, 0}));
  // Changing only the mode keeps each side's values, and an unchecked row such as tempA is stored
  // as 255.
  state.modeIndex = 3;  // "Both sides"
  PrinterSettingBytes stored = AllDefault();
  StoreLaminate(state, stored);
  EXPECT_EQ(stored.laminateMode, 1);
  EXPECT_EQ(stored.posiA, 14);
  EXPECT_EQ(stored.timeB, 6);
  EXPECT_EQ(stored.tempA, 255);
  // An index of -1, no selection, stores 255.
  state.modeIndex = -1;
  StoreLaminate(state, stored);
  EXPECT_EQ(stored.laminateMode, 255);
  struct Mode {
    BYTE mode;
    std::array<bool, 2> sides;
  };
  // Stored 0 enables side A only and 3 side B only; 255 enables none.
  for (const Mode m : {Mode{0, {true, false}}, Mode{1, {true, true}}, Mode{3, {false, true}}, Mode{255, {false, false}}}) {
    EXPECT_EQ(LaminateSidesEnabled(m.mode), m.sides) << int{m.mode};
  }
}

}  // namespace

namespace {

// What the dialog stores is what the graphics driver sends with the job.
TEST(PrinterSettingsTableTest, DialogChoicesBecomeTheJobsItems) {
  auto record = std::make_unique<zk::settings::DriverSettingsRecord>();
  zk::settings::BuildDefaultSettings(*record, std::nullopt);
  auto& bytes = record->devmode.printerSettings;
  bytes.printerSettingsEnabled = 1;
  // One open and store of the default bytes leaves what OK would write on a fresh record.
  StorePrinterSettings(OpenPrinterSettings(bytes), bytes);
  EXPECT_TRUE(zk::graphics::MakePrinterSettingItems(record->devmode).empty());  // all unchecked: no item

  PrinterSettingsState state = OpenPrinterSettings(bytes);
  state.retransfer = true;
  SelectRetransferCell(state, *CellOfControl(kFrontRetransferGrid.CellId(5, 0)));
  // Front (5,0) then back (5,9): the row stays 5, so the items carry 5 and then 12 − 0 and 12 − 9.
  SelectRetransferCell(state, *CellOfControl(kBackRetransferGrid.CellId(5, 9)));
  StorePrinterSettings(state, bytes);
  std::vector<std::pair<int, int>> items;
  for (const auto& item : zk::graphics::MakePrinterSettingItems(record->devmode)) {
    items.emplace_back(item.itemNumber, item.value);
  }
  EXPECT_EQ(items, (std::vector<std::pair<int, int>>{{76, 5}, {77, 12}, {78, 3}}));  // speeds as 12 − column
}

}  // namespace
