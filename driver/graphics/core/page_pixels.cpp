#include "driver/graphics/core/page_pixels.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "driver/graphics/core/panel_rules.h"
#include "driver/graphics/core/surface.h"

namespace zk::graphics {

namespace {

using image::kPlaneBytes;
using image::PageOrientation;

constexpr std::uint8_t kInk = 255;

bool IsWhite(const std::uint8_t* pixel) { return (pixel[0] & pixel[1] & pixel[2]) == kWhite; }
bool IsBlack(const std::uint8_t* pixel) { return (pixel[0] | pixel[1] | pixel[2]) == 0; }

// Calls f(dot, pixel offset) for page rows first..last - 1, pixels 0..width - 1;
// row y's dots start at rowDot(y) and run one by one.
template <class RowDot, class F>
void ForEachPixelOfRows(std::int64_t first, std::int64_t last, std::int64_t width, std::int64_t stride,
                        RowDot&& rowDot, F&& f) {
  for (std::int64_t y = first; y < last; ++y) {
    const std::size_t dot = rowDot(y);
    const auto row = static_cast<std::size_t>(y * stride);
    for (std::int64_t x = 0; x < width; ++x) f(dot + static_cast<std::size_t>(x), row + 3 * static_cast<std::size_t>(x));
  }
}

// The steps for page rows first..last - 1, into `out` at the dots rowDot(y) + x.
template <std::uint8_t kBlackSource, bool kOverlayFromText, bool kInvert, class RowDot>
void SeparateRows(const PageSlices& s, const PageMapping& m, std::int64_t first, std::int64_t last,
                  const PixelPlanes& out, RowDot&& rowDot) {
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
  ForEachPixelOfRows(first, last, m.width, s.stride, rowDot, [&](std::size_t dot, std::size_t at) {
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

// A band of page rows of a portrait page, separated into band planes in
// page order (sequential reads of the slices), then turned into the planes
// eight dots of a plane row at a time.
constexpr std::int64_t kBandRows = 8;

template <std::uint8_t kBlackSource, bool kOverlayFromText, bool kInvert>
void Separate(const PageSlices& s, const PageMapping& m, const PixelPlanes& out) {
  if (m.shape == PageOrientation::kLandscape) {
    SeparateRows<kBlackSource, kOverlayFromText, kInvert>(s, m, 0, m.height, out, [](std::int64_t y) {
      return image::PlanePositionOnPage(PageOrientation::kLandscape, 0, y);
    });
    return;
  }
  const auto width = static_cast<std::size_t>(m.width);
  std::vector<std::uint8_t> band(5 * kBandRows * width);
  std::uint8_t* const channels[5] = {band.data(), band.data() + kBandRows * width,
                                     band.data() + 2 * kBandRows * width, band.data() + 3 * kBandRows * width,
                                     band.data() + 4 * kBandRows * width};
  const PixelPlanes inBand{channels[0], channels[1], channels[2], channels[3], channels[4]};
  std::uint8_t* const planes[5] = {out.red, out.green, out.blue, out.black, out.overlay};
  for (std::int64_t top = 0; top < m.height; top += kBandRows) {
    const std::int64_t bottom = std::min(top + kBandRows, m.height);
    const auto rows = static_cast<std::size_t>(bottom - top);
    // Black and overlay only gain ink: the band starts without and is ORed in.
    std::memset(channels[3], 0, 2 * kBandRows * width);
    SeparateRows<kBlackSource, kOverlayFromText, kInvert>(
        s, m, top, bottom, inBand, [&](std::int64_t y) { return static_cast<std::size_t>(y - top) * width; });
    for (std::size_t c = 0; c < 5; ++c) {
      const bool gains = c >= 3;
      if (gains && ((c == 3 && kBlackSource == 0) || (c == 4 && !kOverlayFromText))) continue;
      const std::uint8_t* const from = channels[c];
      for (std::size_t x = 0; x < width; ++x) {
        std::uint8_t* const to =
            planes[c] + image::PlanePositionOnPage(PageOrientation::kPortrait, static_cast<std::int64_t>(x), top);
        if (rows == kBandRows) {
          static_assert(kBandRows == 8);
          const std::uint8_t* const column = from + x;
          const std::uint64_t word0 = std::uint64_t{column[0]} | std::uint64_t{column[width]} << 8 |
                                      std::uint64_t{column[2 * width]} << 16 | std::uint64_t{column[3 * width]} << 24;
          const std::uint64_t word1 = std::uint64_t{column[4 * width]} | std::uint64_t{column[5 * width]} << 8 |
                                      std::uint64_t{column[6 * width]} << 16 | std::uint64_t{column[7 * width]} << 24;
          std::uint64_t word = word0 | word1 << 32;
          if (gains) {
            std::uint64_t old;
            std::memcpy(&old, to, sizeof old);
            word |= old;
          }
          std::memcpy(to, &word, sizeof word);
        } else {
          for (std::size_t k = 0; k < rows; ++k) to[k] = gains ? (to[k] | from[k * width + x]) : from[k * width + x];
        }
      }
    }
  }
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
