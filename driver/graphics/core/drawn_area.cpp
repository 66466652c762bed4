/*
 * Notes where drawing lands in the current band. DrawnArea picks the area from the clip or the
 * caller's rectangle. TrackDrawnArea clips it to the band and shifts it to band coordinates.
 * Depending on the render flags, it then passes the area to AddRows, which widens per-line extents
 * in pdev.trackerRows, or to AddRect, which merges it into pdev.trackerRects, or to both. Both
 * lists hold raw little-endian entries of fixed size, so their sizes limit how much is tracked.
 */
#include "driver/graphics/core/drawn_area.h"

#include <algorithm>
#include <limits>

#include "platform/codec/little_endian.h"

namespace zk::graphics {

namespace {

// Negated, this gives the unbounded area's left and top.
constexpr LONG kUnbounded = std::numeric_limits<LONG>::max();

RECTL Intersect(const RECTL& a, const RECTL& b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

// Zero or negative width or height counts as empty; Intersect of two disjoint rectangles is empty
// too.
bool IsEmpty(const RECTL& r) { return r.left >= r.right || r.top >= r.bottom; }

LONG Load(std::span<const std::uint8_t> e, std::size_t at) { return le::Load<LONG>(e, at); }

RECTL RectOf(const TrackerRectEntry& e) {
  return {Load(e, kRectLeft), Load(e, kRectTop), Load(e, kRectRight), Load(e, kRectBottom)};
}

void Store(TrackerRectEntry& e, const RECTL& r, DWORD kinds) {
  le::Store<LONG>(e, kRectLeft, r.left);
  le::Store<LONG>(e, kRectTop, r.top);
  le::Store<LONG>(e, kRectRight, r.right);
  le::Store<LONG>(e, kRectBottom, r.bottom);
  le::Store<DWORD>(e, kRectKinds, kinds);
}

// Rectangles that overlap or touch are merged into one.
bool Touch(const RECTL& a, const RECTL& b) {
  // The comparisons include equality, so rectangles that only share an edge, such as right 10 and
  // left 10, count as touching.
  return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

void AddRect(std::vector<TrackerRectEntry>& list, const RECTL& area, DWORD kind) {
  // With no entries nothing is tracked; the list is never grown, and an entry with an empty
  // rectangle is a free slot.
  if (list.empty()) return;
  TrackerRectEntry* target = nullptr;
  for (auto& e : list) {
    const RECTL r = RectOf(e);
    if (IsEmpty(r)) {
      if (target == nullptr) target = &e;
      continue;
    }
    // A touching used entry wins, even over a free slot found earlier.
    if (Touch(r, area)) {
      target = &e;
      break;
    }
  }
  if (target == nullptr) target = &list.back();  // full: the last entry grows
  const RECTL r = RectOf(*target);
  const DWORD kinds = le::Load<DWORD>(*target, kRectKinds) | kind;
  // A free slot takes the area as it is; a used entry grows to the bounding box of both. The kinds
  // are always ORed in.
  Store(*target, IsEmpty(r) ? area : RECTL{std::min(r.left, area.left), std::min(r.top, area.top),
                                           std::max(r.right, area.right), std::max(r.bottom, area.bottom)},
        kinds);
}

// One entry per row of the band in portrait band order, per column otherwise.
void AddRows(DriverPdev& pdev, const RECTL& area, DWORD kind) {
  // In portrait order a line is a row (y) and its extent runs along x; otherwise a line is a
  // column and its extent runs along y.
  const bool byRow = pdev.bandParameters.bandOrder == kBandOrderPortrait;
  const LONG first = byRow ? area.top : area.left;
  const LONG end = byRow ? area.bottom : area.right;
  const LONG from = byRow ? area.left : area.top;
  const LONG to = byRow ? area.right : area.bottom;
  const auto count = static_cast<LONG>(pdev.trackerRows.size());
  for (LONG line = std::max<LONG>(first, 0); line < std::min(end, count); ++line) {
    TrackerRowEntry& e = pdev.trackerRows[static_cast<std::size_t>(line)];
    const DWORD hits = le::Load<DWORD>(e, kRowHits);
    const LONG oldFrom = le::Load<LONG>(e, kRowFirst);
    const LONG oldTo = le::Load<LONG>(e, kRowEnd);
    // A line with no hits yet takes the new extent as it is, so its old values are ignored.
    le::Store<LONG>(e, kRowFirst, hits == 0 ? from : std::min(oldFrom, from));
    le::Store<LONG>(e, kRowEnd, hits == 0 ? to : std::max(oldTo, to));
    le::Store<DWORD>(e, kRowKinds, le::Load<DWORD>(e, kRowKinds) | kind);
    le::Store<DWORD>(e, kRowHits, hits + 1);
  }
}

}  // namespace

RECTL DrawnArea(const CLIPOBJ* clip, const RECTL* fallback) {
  // A trivial clip does not limit the drawing, so the fallback is used instead.
  if (clip != nullptr && clip->iDComplexity != DC_TRIVIAL) return clip->rclBounds;
  if (fallback != nullptr) return *fallback;
  return {-kUnbounded, -kUnbounded, kUnbounded, kUnbounded};
}

void TrackDrawnArea(DriverPdev& pdev, const RECTL& area, DWORD kind) {
  const BandEntry& band = pdev.band.entry;
  // right and bottom are exclusive, like the drawn area.
  const RECTL bandRect{band.originX, band.originY, band.originX + band.width, band.originY + band.height};
  RECTL r = Intersect(area, bandRect);
  if (IsEmpty(r)) return;
  // The lists are kept relative to the band.
  r = {r.left - band.originX, r.top - band.originY, r.right - band.originX, r.bottom - band.originY};
  if (pdev.derived.renderFlags & kRenderTrackRows) AddRows(pdev, r, kind);
  if (pdev.derived.renderFlags & kRenderTrackRectMask) AddRect(pdev.trackerRects, r, kind);
}

}  // namespace zk::graphics
