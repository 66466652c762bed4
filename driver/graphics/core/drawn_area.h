// Drawn-area tracking: with option word 3 set, every drawing call notes the
// area it draws into, limited to the band, as extents per line (the row
// list) or as merged rectangles (the rectangle list). The lists are cleared
// at each page end; nothing reads them back.
#pragma once

#include "driver/graphics/core/pdev.h"

namespace zk::graphics {

// What was drawn: a brush fill (text included) or a source copy, each
// black-and-white or not.
inline constexpr DWORD kDrawnSourceCopy = 0x100;
inline constexpr DWORD kDrawnBrushFill = 0x200;
inline constexpr DWORD kDrawnBlackWhite = 0x001;

// Any of the tracking bits of the render flags.
inline constexpr DWORD kRenderTrackAny = 0x3F00;

constexpr bool TrackingOn(const DriverPdev& pdev) { return (pdev.derived.renderFlags & kRenderTrackAny) != 0; }

// A solid brush of black (0x000000) or white (0xFFFFFF); a pattern brush is
// neither.
constexpr bool IsBlackOrWhite(const BRUSHOBJ* brush) {
  return brush != nullptr && (brush->iSolidColor == 0 || brush->iSolidColor == 0xFFFFFF);
}

// The clip's bounds when it clips, else `fallback` (the destination or the
// line's box; null: unbounded, so the whole band).
RECTL DrawnArea(const CLIPOBJ* clip, const RECTL* fallback);

// Notes `area` (page coordinates) in the device's lists.
void TrackDrawnArea(DriverPdev& pdev, const RECTL& area, DWORD kind);

// Row entry: first and end (exclusive) position drawn, kinds ORed, hits.
// Rectangle entry: left, top, right, bottom, kinds ORed. Little-endian.
inline constexpr std::size_t kRowFirst = 0, kRowEnd = 4, kRowKinds = 8, kRowHits = 12;
inline constexpr std::size_t kRectLeft = 0, kRectTop = 4, kRectRight = 8, kRectBottom = 12, kRectKinds = 16;

}  // namespace zk::graphics
