// What a device derives from its settings: colour kind, render flags, the
// halftone information in use, and the pattern cells built from it.
#include <gtest/gtest.h>

#include <memory>

#include "driver/graphics/core/derived_settings.h"
#include "driver/graphics/core/pattern_tables.h"
#include "driver/settings/defaults.h"
#include "driver/settings/model_tables.h"

namespace zk::graphics {
namespace {

// One row of the parameter table: the colour mode and five option words put into a fresh
// DriverOptions, and the colour kind and render flags expected back. Option words the row does not
// name keep whatever DriverOptions starts with.
struct OptionCase {
  DWORD colorMode;
  DWORD word1, word2, word3, word5, word7;
  DWORD kind;
  DWORD flags;
};

class ColourAndRenderFlags : public ::testing::TestWithParam<OptionCase> {};

// Both functions read the same options object, so each row checks ColourKindOf and RenderFlagsOf
// against one set of inputs.
TEST_P(ColourAndRenderFlags, FollowTheOptions) {
  const OptionCase& c = GetParam();
  settings::DriverOptions o;
  o.colorMode = c.colorMode;
  o.optionWord1 = c.word1;
  o.optionWord2 = c.word2;
  o.optionWord3 = c.word3;
  o.optionWord5 = c.word5;
  o.optionWord7 = c.word7;
  EXPECT_EQ(ColourKindOf(o), c.kind);
  EXPECT_EQ(RenderFlagsOf(o), c.flags);
}

// Read across the rows: mode 1 with word 1 set gives grey and differs from plain mode 0 only in
// flag bit 0x01, while word 1 in mode 2 gives 0x40. In mode 3, word 2 gives BGR instead of RGB,
// and word 3 at 1 adds 0x100 to the 0x40. Mode 7 gets mono and no flags at all.
INSTANTIATE_TEST_SUITE_P(
    Options, ColourAndRenderFlags,
    ::testing::Values(OptionCase{0, 0, 0, 0, 0, 0, kColourKindMono, 0x50},
                      OptionCase{1, 1, 0, 0, 0, 0, kColourKindGrey, 0x51},
                      OptionCase{2, 1, 0, 0, 0, 0, kColourKindRgb, 0x40},
                      OptionCase{3, 0, 1, 0, 0, 0, kColourKindBgr, 0x40},
                      OptionCase{3, 1, 0, 1, 0, 0, kColourKindRgb, 0x140},    // the defaults
                      OptionCase{3, 0, 0, 2, 0, 1, kColourKindRgb, 0x460},
                      OptionCase{3, 0, 0, 2, 1, 2, kColourKindRgb, 0x40040},  // option word 5 stops the list
                      OptionCase{2, 0, 0, 0, 0, 3, kColourKindRgb, 0x80040},
                      OptionCase{7, 0, 0, 0, 0, 0, kColourKindMono, 0}));    // a mode no surface takes

// The default settings are in a colour mode, so the pattern size planted in the record's private
// halftone data is ignored. Table A is the 8-bit matrix copied from kBuiltInThresholds, and the
// DEVHTINFO and colour adjustment come from the model's defaults.
TEST(HalftoneInUse, ColourModesUseTheBuiltInMatrixAndTheModelsDefaults) {
  auto record = std::make_unique<settings::DriverSettingsRecord>();
  settings::BuildDefaultSettings(*record, std::nullopt);
  record->privateData.devHtInfo.HTPatternSize = 99;  // a value of the printer's own
  const auto inUse = SelectHalftone(DeriveSettings(*record));
  EXPECT_EQ(inUse.tableA.type, kHalftoneMatrix8);
  // std::equal walks only as far as kBuiltInThresholds reaches, so any bytes of tableA.data after
  // it go unchecked.
  EXPECT_TRUE(std::equal(kBuiltInThresholds.begin(), kBuiltInThresholds.end(), inUse.tableA.data.begin()));
  EXPECT_EQ(inUse.devHtInfo, settings::Model().defaultHalftoneInfo);
  EXPECT_EQ(inUse.colorAdjustment, settings::Model().defaultColorAdjustment);
}

// Colour mode 1 takes the other branch: table B is a cell table, and the record's own DEVHTINFO
// passes through with its pattern size of 99.
TEST(HalftoneInUse, MonoModesUseThePrintersHalftoneInformation) {
  auto record = std::make_unique<settings::DriverSettingsRecord>();
  settings::BuildDefaultSettings(*record, std::nullopt);
  record->devmode.options.colorMode = 1;
  record->devmode.options.secondHalftoneIndex = 3;
  record->privateData.devHtInfo.HTPatternSize = 99;
  const auto inUse = SelectHalftone(DeriveSettings(*record));
  EXPECT_EQ(inUse.tableB.type, kHalftoneCells);
  EXPECT_EQ(inUse.devHtInfo.HTPatternSize, 99u);
}

// Builds the whole pattern table from one halftone table and copies out the cell of one level.
// Cells lie back to back, kPatternCellBytes each, so level n starts at byte n * kPatternCellBytes.
std::array<std::uint8_t, kPatternCellBytes> Cell(const HalftoneTable& table, unsigned level) {
  std::vector<std::uint8_t> cells(kPatternTableBytes);
  BuildPatternTable(table, cells);
  std::array<std::uint8_t, kPatternCellBytes> cell{};
  std::copy_n(cells.begin() + level * kPatternCellBytes, kPatternCellBytes, cell.begin());
  return cell;
}

TEST(PatternCells, TheMatrixSetsABitWhereTheLevelReachesItsThreshold) {
  HalftoneTable matrix{kHalftoneMatrix8, {}};
  std::copy(kBuiltInThresholds.begin(), kBuiltInThresholds.end(), matrix.data.begin());

  // At level 128 a column's bit is set when its threshold is at most 128, with column 0 in the top
  // bit. Row 8 has 120, 88, 80, 112 and 128 in columns 3 to 7, which gives 0001 1111 = 0x1F, so a
  // threshold equal to the level counts as reached.
  const auto mid = Cell(matrix, 128);
  // Row 1 (248, 242, 200, 32, 12, 8, 72, 160): columns 3 to 6 reach 128.
  EXPECT_EQ(mid[0], 0x1E);
  EXPECT_EQ(mid[1], 0x1E);   // the byte doubled across 16 columns
  EXPECT_EQ(mid[16], 0x1E);  // and the 8 rows repeated below
  // Row 8 (216, 208, 152, 120, 88, 80, 112, 128).
  EXPECT_EQ(mid[14], 0x1F);

  // The two ends of the level range give an empty cell at 0 and a full one at 255.
  const auto none = Cell(matrix, 0);
  const auto full = Cell(matrix, 255);
  EXPECT_TRUE(std::all_of(none.begin(), none.end(), [](auto b) { return b == 0x00; }));
  EXPECT_TRUE(std::all_of(full.begin(), full.end(), [](auto b) { return b == 0xFF; }));
}

// One threshold covers the whole cell with the same at-or-above rule: level 127 leaves the byte
// empty and level 128 fills it.
TEST(PatternCells, OneThresholdFillsOrEmptiesTheCell) {
  HalftoneTable single{kHalftoneSingle, {}};
  single.data[0] = 128;
  EXPECT_EQ(Cell(single, 127)[5], 0x00);
  EXPECT_EQ(Cell(single, 128)[5], 0xFF);
}

TEST(PatternCells, CellTablesTakeTheLevelsEightBytesAndFullInkAt255) {
  HalftoneTable cells{kHalftoneCells, {}};
  // Each data byte holds its own index, so every output byte shows which data byte it came from.
  for (std::size_t i = 0; i < 256; ++i) cells.data[i] = static_cast<std::uint8_t>(i);
  // Level 21 draws on data bytes 16 to 23, one per row. Each is doubled across the row's two bytes
  // (c[0] and c[1] are both 16) and the rows repeat from c[16].
  const auto c = Cell(cells, 21);  // bytes 16..23
  EXPECT_EQ(c[0], 16);
  EXPECT_EQ(c[1], 16);
  EXPECT_EQ(c[14], 23);
  EXPECT_EQ(c[16], 16);
  EXPECT_EQ(Cell(cells, 255)[0], 0xFF);
}

}  // namespace
}  // namespace zk::graphics
