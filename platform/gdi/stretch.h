// Geometry of scaled transfers: which source pixel each destination pixel
// samples (centre sampling; a reversed rectangle mirrors), and the
// area-averaged image of HALFTONE stretching.
#pragma once

#include "platform/gdi/bitmap_view.h"

#include <optional>
#include <vector>

namespace zk::gdi::detail {

class Stretch {
 public:
  // Empty when either rectangle has no area.
  static std::optional<Stretch> Make(const RECTL& destination, const RECTL& source);

  const RECTL& Destination() const { return dst_; }  // ordered
  const RECTL& Source() const { return src_; }       // ordered
  // The source column and row that destination column x and row y sample.
  LONG SourceX(LONG x) const;
  LONG SourceY(LONG y) const;

  // For each column and row of `visible` (within the destination), the
  // source column/row sampled, or -1 when it lies outside `sourceBounds`.
  struct Map {
    std::vector<LONG> cols;
    std::vector<LONG> rows;
  };
  Map Sample(const RECTL& visible, const RECTL& sourceBounds) const;

  // The destination pixels of `visible`, each the average of the source
  // area it covers (weighted by the overlap, rounded), from `plane` (32-bit
  // values, each byte averaged on its own) that holds the source pixels of
  // `planeRect`, a part of the source rectangle; pixels outside it do not
  // count.
  std::vector<ULONG> AreaAverage(const RECTL& visible, const std::vector<ULONG>& plane,
                                 const RECTL& planeRect) const;

 private:
  RECTL dst_{};
  RECTL src_{};
  bool flipX_ = false;
  bool flipY_ = false;
};

// The pixels of `rect` (within the bitmap) translated, as 32-bit values
// with 0xFF in the top byte.
std::vector<ULONG> TranslatedPlane(const BitmapView& source, const RECTL& rect,
                                   const XLATEOBJ* xlate);

}  // namespace zk::gdi::detail
