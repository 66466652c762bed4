// Sources, masks and brushes as the raster core reads them.
#pragma once

#include "platform/gdi/bitmap_view.h"
#include "platform/gdi/raster.h"

#include <memory>
#include <optional>
#include <vector>

namespace zk::gdi::detail {

// The brush's colour; empty for no brush or a brush that is not solid.
std::optional<ULONG> SolidColor(const BRUSHOBJ* brush);

// Source pixel (x + dx, y + dy) for destination pixel (x, y), translated.
SourceRows ShiftedSource(const BitmapView& source, LONG dx, LONG dy, const XLATEOBJ* xlate);

// Mask pixel (x + dx, y + dy): non-zero selects the foreground ROP.
SelectRows ShiftedMask(const BitmapView& mask, LONG dx, LONG dy);

// A private copy of rows [top, bottom) of a bitmap, for a source that the
// same call overwrites. view() addresses it with the original row numbers
// shifted by -top.
class RowSnapshot {
 public:
  RowSnapshot(const BitmapView& from, LONG top, LONG bottom);
  const BitmapView& view() const { return view_; }
  LONG top() const { return top_; }

 private:
  std::vector<BYTE> bytes_;
  BitmapView view_;
  LONG top_;
};

// True when the two bitmaps share memory.
bool SameBits(const BitmapView& a, const BitmapView& b);

// The source, or a copy of all of it (kept in `copy`) when the destination
// shares its memory.
BitmapView Detached(const BitmapView& source, const BitmapView& destination,
                    std::optional<RowSnapshot>& copy);

}  // namespace zk::gdi::detail
