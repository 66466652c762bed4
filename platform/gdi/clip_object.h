// Clip objects the engine hands to drivers: nothing, one rectangle, or a
// region of rectangles (kept as disjoint bands so that no pixel is drawn
// twice).
#pragma once

#include "platform/gdi/objects.h"

#include <memory>
#include <span>

namespace zk::gdi {

namespace detail {
struct ClipImpl;
}

class ClipObject {
 public:
  // No clipping (DC_TRIVIAL).
  static ClipObject Trivial();
  // One rectangle, right and bottom exclusive (DC_RECT).
  static ClipObject Rect(const RECTL& rect);
  // The union of the rectangles (DC_COMPLEX; DC_RECT when it is one
  // rectangle; an empty union clips everything away).
  static ClipObject Region(std::span<const RECTL> rects);

  ClipObject(ClipObject&&) noexcept;
  ClipObject& operator=(ClipObject&&) noexcept;
  ~ClipObject();

  CLIPOBJ* get() const;
  // The disjoint rectangles of the region (one for DC_RECT, none when trivial).
  std::span<const RECTL> Rects() const;

 private:
  explicit ClipObject(std::unique_ptr<detail::ClipImpl> impl);
  std::unique_ptr<detail::ClipImpl> impl_;
};

}  // namespace zk::gdi
