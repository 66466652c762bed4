#include "driver/graphics/core/page_pixels.h"

#include <algorithm>
#include <cstring>

#include "driver/graphics/core/panel_rules.h"

namespace zk::graphics {

namespace {

using image::kPlaneBytes;
using image::PageOrientation;

constexpr std::uint8_t kWhite = 255;
constexpr std::uint8_t kInk = 255;
// A portrait block: page rows (dots of a plane row) by page columns (plane rows).
constexpr std::int64_t kPortraitTileRows = 32;
constexpr std::int64_t kPortraitTileColumns = 32;

bool IsWhite(const std::uint8_t* pixel) { return (pixel[0] & pixel[1] & pixel[2]) == kWhite; }
bool IsBlack(const std::uint8_t* pixel) { return (pixel[0] | pixel[1] | pixel[2]) == 0; }

// Calls f(plane position, pixel offset) for every mapped pixel; the mapping
// is clipped to the plane, so the position needs no check.
template <class F>
void ForEachPixel(const PageMapping& m, std::int64_t stride, F&& f) {
  if (m.shape == PageOrientation::kLandscape) {
    for (std::int64_t y = 0; y < m.height; ++y) {
      const std::size_t dot = image::PlanePositionOnPage(PageOrientation::kLandscape, 0, y);
      const auto row = static_cast<std::size_t>(y * stride);
      for (std::int64_t x = 0; x < m.width; ++x) f(dot + static_cast<std::size_t>(x), row + 3 * static_cast<std::size_t>(x));
    }
    return;
  }
  // Portrait turns the page: walk it in blocks small enough that both the
  // page rows read and the plane rows written stay in the first-level cache.
  for (std::int64_t top = 0; top < m.height; top += kPortraitTileRows) {
    const std::int64_t bottom = std::min(top + kPortraitTileRows, m.height);
    for (std::int64_t left = 0; left < m.width; left += kPortraitTileColumns) {
      const std::int64_t right = std::min(left + kPortraitTileColumns, m.width);
      for (std::int64_t x = left; x < right; ++x) {
        const std::size_t dot = image::PlanePositionOnPage(PageOrientation::kPortrait, x, 0);
        for (std::int64_t y = top; y < bottom; ++y) {
          f(dot + static_cast<std::size_t>(y), static_cast<std::size_t>(y * stride + 3 * x));
        }
      }
    }
  }
}

template <std::uint8_t kBlackSource, bool kOverlayFromText, bool kInvert>
void Separate(const PageSlices& s, const PageMapping& m, const PixelPlanes& out) {
  const std::uint8_t* const page = s.page.data();
  const std::uint8_t* const blackText = s.blackText.data();
  const std::uint8_t* const underText = s.underText.data();
  const std::uint8_t* const overlayText = s.overlayText.data();
  const std::size_t red = m.red;
  const std::size_t blue = m.blue;
  // Locals, so that the stores through them do not make the compiler load
  // the pointers again for every dot.
  std::uint8_t* const outRed = out.red;
  std::uint8_t* const outGreen = out.green;
  std::uint8_t* const outBlue = out.blue;
  std::uint8_t* const outBlack = out.black;
  std::uint8_t* const outOverlay = out.overlay;
  ForEachPixel(m, s.stride, [&](std::size_t dot, std::size_t at) {
    const std::uint8_t* pixel = page + at;
    std::uint8_t r = pixel[red];
    std::uint8_t g = pixel[1];
    std::uint8_t b = pixel[blue];
    if constexpr (kBlackSource == kBlackFromText || kBlackSource == kBlackFromTextOverColour) {
      if ((r | g | b) == 0 && IsBlack(blackText + at)) {
        outBlack[dot] = kInk;
        if constexpr (kBlackSource == kBlackFromText) {
          r = g = b = kWhite;  // no colour ink under the text
        } else if (const std::uint8_t* under = underText + at; !IsWhite(under)) {
          r = under[red];  // what the text covered is printed in colour under it
          g = under[1];
          b = under[blue];
        }
      }
    } else if constexpr (kBlackSource == kBlackFromColour || kBlackSource == kBlackFromColourWithYmc) {
      if ((r | g | b) == 0) {
        outBlack[dot] = kInk;
        if constexpr (kBlackSource == kBlackFromColour) r = g = b = kWhite;
      }
    }
    if constexpr (kOverlayFromText) {
      if (!IsWhite(overlayText + at)) outOverlay[dot] = kInk;
    }
    if constexpr (kInvert) {
      r = static_cast<std::uint8_t>(kInk - r);
      g = static_cast<std::uint8_t>(kInk - g);
      b = static_cast<std::uint8_t>(kInk - b);
    }
    outRed[dot] = r;
    outGreen[dot] = g;
    outBlue[dot] = b;
  });
}

template <std::uint8_t kBlackSource>
void SeparateWith(const PageSlices& s, const PageMapping& m, const PixelSteps& steps, const PixelPlanes& out) {
  if (steps.overlayFromText) {
    steps.invert ? Separate<kBlackSource, true, true>(s, m, out) : Separate<kBlackSource, true, false>(s, m, out);
  } else {
    steps.invert ? Separate<kBlackSource, false, true>(s, m, out) : Separate<kBlackSource, false, false>(s, m, out);
  }
}

}  // namespace

std::optional<PageMapping> MappingOf(const PageSlices& s) {
  if (s.width <= 0 || s.height <= 0 || s.stride < 3 * s.width) return std::nullopt;
  const auto bytes = static_cast<std::size_t>(s.stride * s.height);
  for (const auto slice : {s.page, s.blackText, s.underText, s.overlayText}) {
    if (slice.size() < bytes) return std::nullopt;
  }
  PageMapping m;
  m.shape = s.width >= s.height ? PageOrientation::kLandscape : PageOrientation::kPortrait;
  const image::PageSize page = image::PageSizeOf(m.shape);
  m.width = std::min(s.width, page.width);
  m.height = std::min(s.height, page.height);
  if (s.bgr) std::swap(m.red, m.blue);
  return m;
}

void SeparatePixels(const PageSlices& s, const PageMapping& m, const PixelSteps& steps, const PixelPlanes& out) {
  if (!m.CoversPlane()) {
    const std::uint8_t white = steps.invert ? 0 : kWhite;
    for (std::uint8_t* plane : {out.red, out.green, out.blue}) std::memset(plane, white, kPlaneBytes);
  }
  switch (steps.blackSource) {
    case kBlackFromText: SeparateWith<kBlackFromText>(s, m, steps, out); break;
    case kBlackFromTextOverColour: SeparateWith<kBlackFromTextOverColour>(s, m, steps, out); break;
    case kBlackFromColour: SeparateWith<kBlackFromColour>(s, m, steps, out); break;
    case kBlackFromColourWithYmc: SeparateWith<kBlackFromColourWithYmc>(s, m, steps, out); break;
    default: SeparateWith<0>(s, m, steps, out); break;
  }
}

}  // namespace zk::graphics
