// Pattern cells by grey level, built from a halftone table: for each grey
// level g one cell of 16 rows of 16 bits (two bytes a row, columns 0-7 in the
// first, most significant bit first); a set bit means g is not below that
// position's threshold.
#pragma once

#include <cstddef>
#include <span>

#include "driver/graphics/core/derived_settings.h"

namespace zk::graphics {

inline constexpr std::size_t kPatternLevels = 256;
inline constexpr std::size_t kPatternCellBytes = 32;
inline constexpr std::size_t kPatternTableBytes = kPatternLevels * kPatternCellBytes;

// Fills the first kPatternTableBytes of `out` (which must hold them).
void BuildPatternTable(const HalftoneTable& table, std::span<std::uint8_t> out);

}  // namespace zk::graphics
