// The grids' cell arithmetic, the values "設定" writes from the marks
// (values outside a grid kept), and the colour advice into the tables:
// the questions asked and the reading order of the answer.
#include <gtest/gtest.h>

#include "statusmonitor/grid_cells.h"
#include "statusmonitor/tint_tables.h"

namespace zk::statmon {
namespace {

// Cases follow cell = 13 × temperature + 12 − speed for temperatures 0..5 and speeds 0..12, so (3,
// 11) gives 40; anything else gives kNoCell.
TEST(GridCellsTest, RetransferCellsAndTheSharedRow) {
  const struct {
    int temperature, speed, cell;
  } cases[] = {
      {0, 0, 12}, {5, 12, 65}, {3, 11, 40}, {0, 12, 0}, {5, 0, 77},
      {6, 0, kNoCell}, {255, 2, kNoCell}, {3, 13, kNoCell}, {-1, 0, kNoCell}, {0, -1, kNoCell},
  };
  for (const auto& c : cases) EXPECT_EQ(RetransferCellOf(c.temperature, c.speed), c.cell) << c.temperature << "/" << c.speed;
  // The result takes the first cell's row and the second cell's column: 40 is row 3 and 70 is
  // column 5, so 39 + 5 = 44; swapped, row 5 and column 1 give 66.
  EXPECT_EQ(RetransferSameRow(40, 70), 44);
  EXPECT_EQ(RetransferSameRow(70, 40), 66);
  EXPECT_EQ(RetransferSameRow(40, kNoCell), kNoCell);
}

// Cells follow 5 × row + column for rows 0..5 and columns 0..4; a row out of range means no
// correction even with a bad column, while a valid row with a bad column gives kNoCell.
TEST(GridCellsTest, CurlCellsWithNoCorrectionAndColumnsOutsideTheGrid) {
  const struct {
    int row, column, cell;
  } cases[] = {
      {0, 0, 0}, {5, 4, 29}, {1, 2, 7}, {10, 4, kNoCorrectionCell}, {6, 0, kNoCorrectionCell},
      {-1, 3, kNoCorrectionCell}, {255, 255, kNoCorrectionCell}, {2, 5, kNoCell}, {0, 200, kNoCell},
  };
  for (const auto& c : cases) EXPECT_EQ(CurlCellOf(c.row, c.column), c.cell) << c.row << "/" << c.column;
}

TEST(GridCellsTest, TheMarksGiveTheValuesAndAGridWithoutAMarkKeepsThePrintersValues) {
  SettingsRecord record;
  record.retransferTemperature = 9;
  record.retransferSpeedFront = 20;
  record.retransferSpeedBack = 30;
  record.curlRow = 4;
  record.curlColumn = 9;
  record.retransferFrontCell = 40;
  record.retransferBackCell = 44;
  record.curlCell = kNoCorrectionCell;
  // Cell 40 gives temperature 3 and front speed 11, cell 44 gives back speed 12 − 5 = 7, and no
  // correction gives row 10, column 4.
  StoreRetransferValues(record);
  StoreCurlValues(record);
  EXPECT_EQ(record.retransferTemperature, 3);
  EXPECT_EQ(record.retransferSpeedFront, 11);
  EXPECT_EQ(record.retransferSpeedBack, 7);
  EXPECT_EQ(record.curlRow, 10);
  EXPECT_EQ(record.curlColumn, 4);

  // Back cell 27 (row 2, column 1) now supplies temperature 2 and back speed 11; the unmarked
  // grids leave the front speed and the curl values as they were.
  record.retransferFrontCell = kNoCell;  // front speed 15 read from the printer
  record.retransferSpeedFront = 15;
  record.retransferBackCell = 27;
  record.curlCell = kNoCell;
  record.curlRow = 2;
  record.curlColumn = 5;
  StoreRetransferValues(record);
  StoreCurlValues(record);
  EXPECT_EQ(record.retransferTemperature, 2);
  EXPECT_EQ(record.retransferSpeedFront, 15);
  EXPECT_EQ(record.retransferSpeedBack, 11);
  EXPECT_EQ(record.curlRow, 2);
  EXPECT_EQ(record.curlColumn, 5);

  // With no retransfer mark at all, temperature and back speed keep their values.
  record.retransferBackCell = kNoCell;
  record.retransferTemperature = 7;
  StoreRetransferValues(record);
  EXPECT_EQ(record.retransferTemperature, 7);
  EXPECT_EQ(record.retransferSpeedBack, 11);
}

TEST(TintTablesTest, TheQuestionIsWhatSettingWouldWriteWithTheCardKindKeptInItsRange) {
  SettingsRecord record;
  record.retransferFrontCell = 40;
  record.retransferBackCell = 44;
  record.curlCell = 7;
  const struct {
    std::int16_t cardKind;
    std::int32_t asked;
  } kinds[] = {{0, 0}, {1, 1}, {2, 2}, {3, 0}, {-1, 0}};
  // Card kinds outside 0..2 are asked as 0; cells 40, 44 and 7 decode into the same five values
  // the store functions would write.
  for (const auto& k : kinds) {
    record.cardKind = k.cardKind;
    const TintQuestion q = TintQuestionOf(record);
    EXPECT_EQ(q.cardKind, k.asked);
    EXPECT_EQ((std::array{q.temperature, q.frontSpeed, q.backSpeed, q.curlRow, q.curlColumn}),
              (std::array<std::int32_t, 5>{3, 11, 7, 1, 2}));
  }
  // No correction asks row 10 with the column the record holds.
  record.curlCell = kNoCorrectionCell;
  record.curlColumn = 2;
  EXPECT_EQ(TintQuestionOf(record).curlRow, 10);
  // The store writes column 4 for no correction, but the question keeps the record's own column.
  EXPECT_EQ(TintQuestionOf(record).curlColumn, 2);
}

TEST(TintTablesTest, EntryZeroIsTheTopLeftCellAndOnlyFlaggedTablesChange) {
  TintAdvice advice;
  for (std::size_t j = 0; j < kAdviceEntries; ++j) {
    advice.front[j] = static_cast<std::int32_t>(1000 + j);
    advice.back[j] = static_cast<std::int32_t>(2000 + j);
    advice.curl[j] = static_cast<std::int32_t>(3000 + j);
  }
  TintTables tables;
  tables.front.fill(7);
  tables.back.fill(8);
  advice.flags = kAdviceCurl;
  // Advice entry j lands in cell 29 − j of the curl table and in cell 77 − j of the front and back
  // tables; unflagged tables keep their values.
  TakeAdvice(advice, tables);
  EXPECT_EQ(tables.curl[29], 3000u);
  EXPECT_EQ(tables.curl[0], 3029u);
  EXPECT_EQ(tables.front[77], 7u);
  EXPECT_EQ(tables.back[0], 8u);

  advice.flags = kAdviceFront | kAdviceBack;
  TakeAdvice(advice, tables);
  EXPECT_EQ(tables.front[77], 1000u);
  EXPECT_EQ(tables.front[0], 1077u);
  EXPECT_EQ(tables.back[77], 2000u);
  EXPECT_EQ(tables.back[65], 2012u);  // top right: temperature 5, speed 12
  EXPECT_EQ(tables.curl[29], 3000u);
}

}  // namespace
}  // namespace zk::statmon
