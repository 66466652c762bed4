// The one pass over a page's pixels that starts panel composition: the page
// slice through the page-to-plane mapping into the red, green and blue
// planes, with the steps that work dot by dot folded in, so each slice is
// read once: black from text or from pure black colour, overlay from text,
// and the inversion to cyan, magenta and yellow.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "driver/graphics/image/page_geometry.h"
#include "driver/graphics/image/planes.h"

namespace zk::graphics {

// The slices of a drawn page as composition reads them: 24-bit pixels, rows
// `stride` bytes apart, each slice stride x height bytes.
struct PageSlices {
  std::span<const std::uint8_t> page;
  std::span<const std::uint8_t> blackText;
  std::span<const std::uint8_t> underText;
  std::span<const std::uint8_t> overlayText;
  std::int64_t width = 0;
  std::int64_t height = 0;
  std::int64_t stride = 0;
  bool bgr = false;  // pixel bytes blue, green, red (colour kind 3)
};

// The part of the slices that lands on the plane, and how.
struct PageMapping {
  image::PageOrientation shape = image::PageOrientation::kLandscape;
  std::int64_t width = 0;  // pixels used of each row
  std::int64_t height = 0;
  std::size_t red = 0;  // byte of each channel within a pixel
  std::size_t blue = 2;
  bool CoversPlane() const { return width * height == static_cast<std::int64_t>(image::kPlaneBytes); }
};

// None when the slices are too short for their shape. The planes follow the
// slices' own shape (wider than tall: landscape), clipped to the plane.
std::optional<PageMapping> MappingOf(const PageSlices& slices);

struct PixelSteps {
  std::uint8_t blackSource = 0;  // text 16 or 17, colour 32 or 33; any other: none here
  bool overlayFromText = false;
  bool invert = false;  // write cyan, magenta, yellow instead of red, green, blue
};

// The plane-long outputs; black and overlay hold what came before (0, or the
// overlay files) and only gain ink.
struct PixelPlanes {
  std::uint8_t* red;
  std::uint8_t* green;
  std::uint8_t* blue;
  std::uint8_t* black;
  std::uint8_t* overlay;
};

// Dots off the mapped page are white (0 once inverted).
void SeparatePixels(const PageSlices& slices, const PageMapping& mapping, const PixelSteps& steps,
                    const PixelPlanes& planes);

}  // namespace zk::graphics
