/*
 * Converts between grid cells and the settings values they stand for. RetransferCellOf and
 * CurlCellOf turn value pairs into cell numbers, and GridValuesOf turns the record's cell numbers
 * back into values. The two Store functions copy one group of those values into the record.
 * kLastSpeed is the speed of column 0, so a re-transfer column counts speed downward from the
 * right.
 */
#include "statusmonitor/grid_cells.h"

#include "printeraccess/common/printer_items.h"

namespace zk::statmon {
namespace {

constexpr int kLastSpeed = printer::kRetransferSpeedScale;

bool InRetransferGrid(int cell) { return cell >= 0 && cell < kRetransferCells; }
bool InCurlGrid(int cell) { return cell >= 0 && cell < kCurlCells; }

}  // namespace

int RetransferCellOf(int temperature, int speed) {
  // Temperature must be 0..kRetransferRows-1 and speed 0..kLastSpeed inclusive; anything else has
  // no cell.
  if (temperature < 0 || temperature >= kRetransferRows || speed < 0 || speed > kLastSpeed) return kNoCell;
  // The highest speed sits in column 0. For example, temperature 2 and speed kLastSpeed-1 give 13
  // x 2 + 1 = 27.
  return kRetransferColumns * temperature + kLastSpeed - speed;
}

int RetransferSameRow(int cell, int other) {
  if (!InRetransferGrid(cell) || !InRetransferGrid(other)) return kNoCell;
  // Takes the first cell of `cell`'s row plus `other`'s column. For example, cell 40 (row 3, which
  // starts at 39) and other 5 (column 5) give 44.
  return kRetransferColumns * (cell / kRetransferColumns) + other % kRetransferColumns;
}

int CurlCellOf(int row, int column) {
  // The row is checked first, so a bad row means no correction whatever the column is.
  if (row < 0 || row >= kCurlRows) return kNoCorrectionCell;
  if (column < 0 || column >= kCurlColumns) return kNoCell;
  return kCurlColumns * row + column;
}

GridValues GridValuesOf(const SettingsRecord& r) {
  // Starts from the record's stored values, so a grid whose cell is outside its range leaves them
  // unchanged.
  GridValues v{r.retransferTemperature, r.retransferSpeedFront, r.retransferSpeedBack, r.curlRow, r.curlColumn};
  const int front = r.retransferFrontCell;
  const int back = r.retransferBackCell;
  // Temperature comes from the front cell when it is marked, otherwise from the back cell. The
  // back speed is read only from the back cell.
  if (InRetransferGrid(front)) {
    v.temperature = static_cast<std::int16_t>(front / kRetransferColumns);
    v.speedFront = static_cast<std::int16_t>(kLastSpeed - front % kRetransferColumns);
  } else if (InRetransferGrid(back)) {
    v.temperature = static_cast<std::int16_t>(back / kRetransferColumns);
  }
  if (InRetransferGrid(back)) v.speedBack = static_cast<std::int16_t>(kLastSpeed - back % kRetransferColumns);
  // A curl cell that is neither no-correction nor inside the grid keeps the record's row and
  // column.
  if (r.curlCell == kNoCorrectionCell) {
    v.curlRow = printer::kCurlCorrectionOff;
    v.curlColumn = printer::kCurlSpeedWhenOff;
  } else if (InCurlGrid(r.curlCell)) {
    v.curlRow = static_cast<std::int16_t>(r.curlCell / kCurlColumns);
    v.curlColumn = static_cast<std::int16_t>(r.curlCell % kCurlColumns);
  }
  return v;
}

void StoreRetransferValues(SettingsRecord& record) {
  // Each Store call works out all five values but copies only its own group.
  const GridValues v = GridValuesOf(record);
  record.retransferTemperature = v.temperature;
  record.retransferSpeedFront = v.speedFront;
  record.retransferSpeedBack = v.speedBack;
}

void StoreCurlValues(SettingsRecord& record) {
  const GridValues v = GridValuesOf(record);
  record.curlRow = v.curlRow;
  record.curlColumn = v.curlColumn;
}

}  // namespace zk::statmon
