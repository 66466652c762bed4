// The colours painted into the re-transfer and curl grids, by cell number,
// and their loading from the colour advisor. The tables start black and
// keep the last advice's colours: a grid whose flag the advisor does not
// set, or no advice at all, changes nothing.
#pragma once

#include <array>
#include <cstdint>

#include "statusmonitor/grid_cells.h"
#include "statusmonitor/library_binding.h"
#include "statusmonitor/tint_advisor.h"

namespace zk::statmon {

// Colours in the platform's RGB form, red in the low byte.
struct TintTables {
  std::array<std::uint32_t, kRetransferCells> front{};
  std::array<std::uint32_t, kRetransferCells> back{};
  std::array<std::uint32_t, kCurlCells> curl{};
};

// What the advisor is asked for the record's marked cells and card kind: a
// card kind other than 0, 1 and 2 goes as 0; with no correction marked,
// curl row 10 and the record's curl column.
TintQuestion TintQuestionOf(const SettingsRecord& record);

// The advice's flagged buffers into the tables: buffer entry 0 is the top
// left cell (front and back cell 77, curl cell 29).
void TakeAdvice(const TintAdvice& advice, TintTables& tables);

// Asks the advisor and takes its advice; quiet when there is none.
void TintAdviceLoad(BoundLibrary& advisor, const SettingsRecord& record, TintTables& tables);

}  // namespace zk::statmon
