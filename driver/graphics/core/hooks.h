// What the drawing hooks share with the text output: the stretch option of
// the render flags, origin points shifted into the current band, and the
// device's colour adjustment in the engine's form.
#pragma once

#include "driver/graphics/core/pdev.h"

namespace zk::graphics {

// Option word 7: 1 keeps the caller's mode in every hook, 2 halftones,
// 3 stretches colour on colour.
enum class StretchOption { kNone, kKeep, kHalftone, kColourOnColour };
StretchOption StretchOptionOf(DWORD renderFlags);

// A caller's origin point moved from page to band coordinates; a point with
// a negative coordinate stays as given. get() is null when none was given.
class ShiftedPoint {
 public:
  ShiftedPoint(const DriverPdev& pdev, const POINTL* point);
  POINTL* get() { return given_ ? &value_ : nullptr; }

 private:
  POINTL value_{};
  bool given_ = false;
};

COLORADJUSTMENT DeviceColorAdjustment(const DriverPdev& pdev);

}  // namespace zk::graphics
