// The cells of the re-transfer and curl-correction grids and the five
// settings they stand for: a re-transfer cell is 13 x temperature row +
// column, column 0 at the right (speed 12 - column); a curl cell is 5 x row
// + column; curl cell 30 is "no correction". A value pair outside its grid
// marks no cell (kNoCell), and applying then keeps the values the printer
// gave.
#pragma once

#include <cstdint>

#include "statusmonitor/settings_record.h"

namespace zk::statmon {

inline constexpr int kRetransferColumns = 13;
inline constexpr int kRetransferRows = 6;
inline constexpr int kRetransferCells = kRetransferColumns * kRetransferRows;
inline constexpr int kCurlColumns = 5;
inline constexpr int kCurlRows = 6;
inline constexpr int kCurlCells = kCurlColumns * kCurlRows;
inline constexpr int kNoCorrectionCell = kCurlCells;
inline constexpr int kNoCell = -1;

// The re-transfer cell of a temperature and a speed; kNoCell outside the grid.
int RetransferCellOf(int temperature, int speed);
// The cell in `cell`'s row with `other`'s column (kNoCell when either has none).
int RetransferSameRow(int cell, int other);
// The curl cell of the record's row and column: no correction for a row
// outside 0..5, kNoCell for a column outside 0..4.
int CurlCellOf(int row, int column);

// The five values "設定" writes from the marked cells; a grid without a
// mark keeps the record's.
struct GridValues {
  std::int16_t temperature = 0;
  std::int16_t speedFront = 0;
  std::int16_t speedBack = 0;
  std::int16_t curlRow = 0;
  std::int16_t curlColumn = 0;
};
GridValues GridValuesOf(const SettingsRecord& record);
// The re-transfer values, then the curl values, into the record.
void StoreRetransferValues(SettingsRecord& record);
void StoreCurlValues(SettingsRecord& record);

}  // namespace zk::statmon
