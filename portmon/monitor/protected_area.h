// Whether a side's overlay can go onto the film in the same pass as its
// other panels: not when the overlay's protected area or its immediate
// surroundings would be printed over by the colour or black panels.
#pragma once

#include "portmon/monitor/card_records.h"

#include <cstdint>
#include <span>

namespace zk::portmon {

inline constexpr int kOneFilmPass = 1;
inline constexpr int kSeveralFilmPasses = 2;

// The film-panel modes of the overlay plane's parameter.
inline constexpr std::uint8_t kFilmPanelCheck = 0;
inline constexpr std::uint8_t kFilmPanelErase = 1;

// The protected rectangle, in rows and columns of a plane.
struct PlaneRect {
  std::size_t firstRow, lastRow, firstColumn, lastColumn;
};
PlaneRect ProtectedRect(std::uint8_t overlayPosition);

// 1 (one pass) or 2 (multi-pass). In erase mode the colour and black planes
// are cleared where they would conflict, in the set's memory only.
int CheckProtectedArea(CardRecordSet& set);

// The overlay's non-zero bytes grown by two rows and columns every way
// (clipped to the plane): one flag byte per plane byte.
std::vector<std::uint8_t> DilatedOverlay(std::span<const std::uint8_t> overlay);

}  // namespace zk::portmon
