/*
 * Builds a pattern table of 256 cells, one for each grey level, writing each 32-byte cell at
 * offset g * 32 of the output. BuildCell picks how to fill a cell from the halftone table's type.
 * It can use one threshold for the whole cell, stored 8-row cells chosen by level, or threshold
 * matrices compared column by column through RowBits. TileEightRows repeats eight row bytes to
 * fill the cell's 16 rows of two bytes.
 */
#include "driver/graphics/core/pattern_tables.h"

#include <algorithm>
#include <cstdint>

namespace zk::graphics {

namespace {

constexpr std::size_t kCellRows = 16;

// The bits of one 8-column row: set where g reaches the threshold.
std::uint8_t RowBits(std::span<const std::uint8_t, 8> thresholds, unsigned g) {
  std::uint8_t bits = 0;
  for (std::size_t c = 0; c < 8; ++c) {
    // Column c maps to bit 7 - c, so column 0 is the most significant bit. A threshold equal to g
    // counts as reached: with thresholds[0] = 40 and g = 40, bit 0x80 is set.
    if (thresholds[c] <= g) bits |= static_cast<std::uint8_t>(0x80u >> c);
  }
  return bits;
}

// A cell from 8 row bytes, each doubled across the 16 columns, the 8 rows repeated below.
void TileEightRows(std::span<std::uint8_t, kPatternCellBytes> cell, std::span<const std::uint8_t, 8> rows) {
  for (std::size_t r = 0; r < kCellRows; ++r) {
    // Both bytes of a cell row get the same byte, so the 8-column pattern repeats across 16
    // columns. The index r % 8 makes rows 8 to 15 repeat rows 0 to 7.
    cell[2 * r] = rows[r % 8];
    cell[2 * r + 1] = rows[r % 8];
  }
}

void BuildCell(const HalftoneTable& table, unsigned g, std::span<std::uint8_t, kPatternCellBytes> cell) {
  const auto& data = table.data;
  std::array<std::uint8_t, 8> rows{};
  switch (table.type) {
    case kHalftoneSingle:
      // Every bit is set or none is: with data[0] = 128, g = 100 gives an all-zero cell and g =
      // 128 an all-0xFF cell.
      std::fill(cell.begin(), cell.end(), g >= data[0] ? 0xFF : 0x00);
      return;
    case kHalftoneCells:
      // For this type, level 255 is a full cell instead of a stored one; every other level falls
      // through to the stored 8-row cells.
      if (g == 255) {
        std::fill(cell.begin(), cell.end(), 0xFF);
        return;
      }
      [[fallthrough]];
    case kHalftoneCells8:
      // Eight levels share one stored cell: g = 19 gives 19 / 8 * 8 = 16, so rows come from
      // data[16..23]. The highest levels read data[248..255].
      std::copy_n(data.begin() + (g / 8 * 8), 8, rows.begin());
      TileEightRows(cell, rows);
      return;
    case kHalftoneMatrix8:
      // The 8x8 matrix is stored row by row, so row r's thresholds start at r * 8.
      for (std::size_t r = 0; r < 8; ++r) rows[r] = RowBits(std::span(data).subspan(r * 8).first<8>(), g);
      TileEightRows(cell, rows);
      return;
    case kHalftoneMatrix16:
      for (std::size_t r = 0; r < kCellRows; ++r) {
        // The 16x16 matrix is stored row by row: row r starts at r * 16, its left byte comes from
        // columns 0-7 and its right byte from columns 8-15.
        cell[2 * r] = RowBits(std::span(data).subspan(r * 16).first<8>(), g);
        cell[2 * r + 1] = RowBits(std::span(data).subspan(r * 16 + 8).first<8>(), g);
      }
      return;
    default:
      // An unknown table type gives an empty cell with no bits set.
      std::fill(cell.begin(), cell.end(), 0x00);
      return;
  }
}

}  // namespace

void BuildPatternTable(const HalftoneTable& table, std::span<std::uint8_t> out) {
  for (unsigned g = 0; g < kPatternLevels; ++g) {
    // Cell g takes bytes g * 32 to g * 32 + 31; for example g = 3 fills bytes 96 to 127.
    BuildCell(table, g, out.subspan(g * kPatternCellBytes).first<kPatternCellBytes>());
  }
}

}  // namespace zk::graphics
