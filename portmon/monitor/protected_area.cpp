/*
 * Decides whether a card side's overlay can share one film pass with its colour and black panels.
 * It checks the overlay's protected rectangle, and a copy of the overlay grown by two bytes every
 * way, against those planes. CheckProtectedArea takes each plane from the record set through
 * PlaneOf and picks the rectangle from the overlay position. In check mode it answers several
 * passes at the first conflicting byte. In erase mode it zeroes the conflicting bytes in place and
 * answers one pass. The grown overlay is built only when all three colour planes are present.
 */
#include "portmon/monitor/protected_area.h"

#include <algorithm>

namespace zk::portmon {
namespace {

using spool::kPlaneBytes;
using spool::kPlaneRowBytes;
using spool::kPlaneRows;

constexpr std::size_t kReach = 2;  // the 5 x 5 neighbourhood
// Bounds are inclusive: rows 611 to 644 are 34 rows, and columns 42 to 271 are 230 bytes per row.
constexpr PlaneRect kLowerRect{611, 644, 42, 271};
constexpr PlaneRect kUpperRect{18, 51, 764, 993};
// The position code of an overlay at the card's other end, as stored (x 16).
constexpr std::uint8_t kUpperPosition = 16;
// Ties the two rectangles and the row width together, so changing any of them fails the build
// until this value is updated too.
static_assert((kLowerRect.firstRow - kUpperRect.firstRow) * kPlaneRowBytes -
                  (kUpperRect.firstColumn - kLowerRect.firstColumn) == 613'626);

// Yields an empty span both for a missing record and for one that is not exactly a header plus a
// full plane. This size check is what lets the helpers below index up to kPlaneBytes without
// bounds checks.
std::span<std::uint8_t> PlaneOf(CardRecordSet& set, CardSlot slot) {
  auto& record = set[slot];
  if (record.size() != spool::kSpoolRecordHeaderSize + kPlaneBytes) return {};
  return std::span(record).subspan(spool::kSpoolRecordHeaderSize);
}

bool AnyInRect(std::span<const std::uint8_t> plane, const PlaneRect& r) {
  for (std::size_t row = r.firstRow; row <= r.lastRow; ++row) {
    // For the lower rectangle, row 611 reads 230 bytes starting at 611 * kPlaneRowBytes + 42.
    const auto line = plane.subspan(row * kPlaneRowBytes + r.firstColumn, r.lastColumn - r.firstColumn + 1);
    if (std::any_of(line.begin(), line.end(), [](std::uint8_t b) { return b != 0; })) return true;
  }
  return false;
}

// Zeroes exactly the bytes AnyInRect reads, so a later check of the same rectangle finds nothing.
void ClearRect(std::span<std::uint8_t> plane, const PlaneRect& r) {
  for (std::size_t row = r.firstRow; row <= r.lastRow; ++row) {
    std::fill_n(plane.begin() + static_cast<std::ptrdiff_t>(row * kPlaneRowBytes + r.firstColumn),
                r.lastColumn - r.firstColumn + 1, std::uint8_t{0});
  }
}

// Blocks of this many bytes are tested at once, so the loops stay free of
// early exits and the compiler can widen them.
constexpr std::size_t kBlock = 4096;

// The mask holds only 0 or 0xFF bytes, so the AND tests whether any non-zero plane byte lies under
// the grown overlay. A hit is reported only at its block's end, and the last block is clipped to
// kPlaneBytes.
bool AnyUnder(std::span<const std::uint8_t> plane, std::span<const std::uint8_t> mask) {
  for (std::size_t at = 0; at < kPlaneBytes; at += kBlock) {
    const std::size_t end = std::min(at + kBlock, kPlaneBytes);
    std::uint8_t any = 0;
    for (std::size_t i = at; i < end; ++i) any |= static_cast<std::uint8_t>(plane[i] & mask[i]);
    if (any != 0) return true;
  }
  return false;
}

// A 0xFF mask byte zeroes the plane byte and a 0 mask byte leaves it as it is.
void ClearUnder(std::span<std::uint8_t> plane, std::span<const std::uint8_t> mask) {
  for (std::size_t i = 0; i < kPlaneBytes; ++i) plane[i] = static_cast<std::uint8_t>(plane[i] & ~mask[i]);
}

}  // namespace

// Only the exact upper code picks the upper rectangle; every other value, 0 included, gets the
// lower one.
PlaneRect ProtectedRect(std::uint8_t overlayPosition) {
  return overlayPosition == kUpperPosition ? kUpperRect : kLowerRect;
}

// A single set byte at row 10, column 10 gives 0xFF over rows 8 to 12 and columns 8 to 12. One at
// row 0, column 0 is clipped to rows 0 to 2 and columns 0 to 2. The overlay must be a full plane.
std::vector<std::uint8_t> DilatedOverlay(std::span<const std::uint8_t> overlay) {
  // Separable: each byte ORs its row neighbours two either side, then each
  // row ORs the rows two above and below; set bytes become 0xFF.
  std::vector<std::uint8_t> across(kPlaneBytes, 0);
  for (std::size_t row = 0; row < kPlaneRows; ++row) {
    const std::uint8_t* in = overlay.data() + row * kPlaneRowBytes;
    std::uint8_t* out = across.data() + row * kPlaneRowBytes;
    static_assert(kReach == 2, "the interior loop ORs two neighbours either side");
    for (std::size_t column = kReach; column + kReach < kPlaneRowBytes; ++column) {
      out[column] = static_cast<std::uint8_t>(in[column - 2] | in[column - 1] | in[column] | in[column + 1] | in[column + 2]);
    }
    // The two columns at each edge are skipped by the loop above and built here from clipped
    // ranges: column 0 ORs columns 0 to 2, and column 1 ORs columns 0 to 3.
    for (const std::size_t column : {std::size_t{0}, std::size_t{1}, kPlaneRowBytes - 2, kPlaneRowBytes - 1}) {
      const std::size_t from = column >= kReach ? column - kReach : 0;
      const std::size_t to = std::min(column + kReach, kPlaneRowBytes - 1);
      for (std::size_t c = from; c <= to; ++c) out[column] |= in[c];
    }
  }
  std::vector<std::uint8_t> grown(kPlaneBytes, 0);
  for (std::size_t row = 0; row < kPlaneRows; ++row) {
    // Rows clip the same way: row 0 ORs rows 0 to 2 of the horizontal pass.
    const std::size_t from = row >= kReach ? row - kReach : 0;
    const std::size_t to = std::min(row + kReach, kPlaneRows - 1);
    std::uint8_t* out = grown.data() + row * kPlaneRowBytes;
    for (std::size_t source = from; source <= to; ++source) {
      const std::uint8_t* in = across.data() + source * kPlaneRowBytes;
      for (std::size_t column = 0; column < kPlaneRowBytes; ++column) out[column] |= in[column];
    }
    // Making each byte 0 or 0xFF is what lets AnyUnder and ClearUnder use this result as a bit
    // mask.
    for (std::size_t column = 0; column < kPlaneRowBytes; ++column) out[column] = out[column] != 0 ? 0xFF : 0;
  }
  return grown;
}

int CheckProtectedArea(CardRecordSet& set) {
  const auto overlay = PlaneOf(set, CardSlot::kPlaneOverlay);
  const auto black = PlaneOf(set, CardSlot::kPlaneK);
  const std::array colours{PlaneOf(set, CardSlot::kPlaneY), PlaneOf(set, CardSlot::kPlaneM),
                           PlaneOf(set, CardSlot::kPlaneC)};
  const bool allColours = std::all_of(colours.begin(), colours.end(), [](auto p) { return !p.empty(); });
  const bool anyColour = std::any_of(colours.begin(), colours.end(), [](auto p) { return !p.empty(); });
  // Without an overlay, only the security and mask planes decide: a security plane with no mask
  // plane needs several passes.
  if (overlay.empty()) {
    const bool security = !set[CardSlot::kPlaneSecurity].empty();
    return security && set[CardSlot::kPlaneMask].empty() ? kSeveralFilmPasses : kOneFilmPass;
  }
  if (!anyColour && black.empty()) return kOneFilmPass;
  const PlaneRect rect = ProtectedRect(set.overlayPosition);
  // Any mode value other than check or erase answers several passes without looking at the planes.
  switch (set.overlayFilmPanelMode) {
    case kFilmPanelCheck: {
      // Black is tested against the rectangle only, never against the grown overlay.
      if (!black.empty() && AnyInRect(black, rect)) return kSeveralFilmPasses;
      // With one or two colour planes missing, the colours are not tested at all.
      if (!allColours) return kOneFilmPass;
      for (const auto plane : colours) {
        if (AnyInRect(plane, rect)) return kSeveralFilmPasses;
      }
      // The costly dilation runs only after every rectangle test has passed.
      const auto grown = DilatedOverlay(overlay);
      for (const auto plane : colours) {
        if (AnyUnder(plane, grown)) return kSeveralFilmPasses;
      }
      return kOneFilmPass;
    }
    case kFilmPanelErase: {
      if (!black.empty()) ClearRect(black, rect);
      // Colour planes are cleared only when all three exist; a partial set stays untouched, and
      // one pass is still returned.
      if (allColours) {
        const auto grown = DilatedOverlay(overlay);
        for (const auto plane : colours) {
          ClearRect(plane, rect);
          ClearUnder(plane, grown);
        }
      }
      return kOneFilmPass;
    }
    default: return kSeveralFilmPasses;
  }
}

}  // namespace zk::portmon
