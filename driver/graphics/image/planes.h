// Planes as the image operations see them: one byte per printer dot, row
// after row, worked on in place. The extents are the spool stream's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "spoolstream/spool_record.h"

namespace zk::image {

using spool::kPlaneBytes;
using spool::kPlaneRowBytes;
using spool::kPlaneRows;

using PlaneSpan = std::span<std::uint8_t>;
using ConstPlaneSpan = std::span<const std::uint8_t>;

// The red, green and blue planes of a page (cyan, magenta and yellow once
// inverted).
struct RgbPlanes {
  PlaneSpan red;
  PlaneSpan green;
  PlaneSpan blue;
};

// The length the three planes share; nullopt when one is missing (empty) or
// the lengths differ, and the operation then leaves all three alone.
inline std::optional<std::size_t> CommonLength(const RgbPlanes& planes) {
  const std::size_t length = planes.red.size();
  if (length == 0 || planes.green.size() != length || planes.blue.size() != length) {
    return std::nullopt;
  }
  return length;
}

// The planes a look-up table works on: cyan, magenta and yellow (the page
// already inverted) and black.
struct CmykPlanes {
  PlaneSpan cyan;
  PlaneSpan magenta;
  PlaneSpan yellow;
  PlaneSpan black;
};

inline std::optional<std::size_t> CommonLength(const CmykPlanes& planes) {
  const std::size_t length = planes.cyan.size();
  if (length == 0 || planes.magenta.size() != length || planes.yellow.size() != length ||
      planes.black.size() != length) {
    return std::nullopt;
  }
  return length;
}

}  // namespace zk::image
