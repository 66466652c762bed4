#include "driver/graphics/core/page_pixels.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "driver/graphics/core/panel_rules.h"
#include "driver/graphics/core/pixel_rows.h"
#include "driver/graphics/core/surface.h"
#include "driver/graphics/core/transpose_bytes.h"

namespace zk::graphics {

namespace {

using image::kPlaneBytes;
using image::PageOrientation;

// The rows of the slices at page row y, first pixel.
PixelRows RowsAt(const PageSlices& s, std::int64_t y) {
  const auto at = static_cast<std::size_t>(y * s.stride);
  return {s.page.data() + at, s.blackText.data() + at, s.underText.data() + at, s.overlayText.data() + at};
}

PixelPlanes Offset(const PixelPlanes& p, std::size_t by) {
  return {p.red + by, p.green + by, p.blue + by, p.black + by, p.overlay + by};
}

// A portrait page goes through in tiles: a band of page rows, a run of its
// columns, separated row by row into tile channels (sequential reads of the
// slices), then turned into the planes, where each column of the tile is a
// stretch of one plane row. A tile's channels stay in the first-level cache.
constexpr std::size_t kTileRows = 16;
constexpr std::size_t kTileColumns = 128;
constexpr std::size_t kTileBytes = kTileRows * kTileColumns;
constexpr std::size_t kChannels = 5;

// Turns `rows` x `columns` of a tile channel (rows kTileColumns apart) into
// the plane, column x to the plane row of page column left + x from dot
// `top`; black and overlay (`gains`) are ORed in.
void TurnTileChannel(const std::uint8_t* tile, std::size_t rows, std::size_t columns, std::int64_t left,
                     std::int64_t top, std::uint8_t* plane, bool gains) {
  std::size_t x = 0;
#if defined(__SSE2__)
  const bool fetchAhead = static_cast<std::size_t>(top) + 3 * kTileRows <= image::kPlaneRowBytes;
  if (rows == kTileRows) {
    // Blocks of 16 x 16 dots turned in registers.
    for (; x + 16 <= columns; x += 16) {
      for (std::size_t y = 0; y < rows; y += 16) {
        __m128i v[16];
        for (std::size_t k = 0; k < 16; ++k) {
          v[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(tile + (y + k) * kTileColumns + x));
        }
        TransposeBytes16(v);
        for (std::size_t k = 0; k < 16; ++k) {
          auto* to = reinterpret_cast<__m128i*>(
              plane + image::PlanePositionOnPage(PageOrientation::kPortrait, left + static_cast<std::int64_t>(x + k),
                                                 top + static_cast<std::int64_t>(y)));
          __m128i word = v[k];
          if (gains) word = _mm_or_si128(word, _mm_loadu_si128(to));
          _mm_storeu_si128(to, word);
          // The plane rows fill a tile at a time: too many streams for the
          // processor to fetch ahead by itself.
          if (y == 0 && fetchAhead) __builtin_prefetch(reinterpret_cast<const std::uint8_t*>(to) + 2 * kTileRows, 1);
        }
      }
    }
  }
#endif
  for (; x < columns; ++x) {
    std::uint8_t* const to =
        plane + image::PlanePositionOnPage(PageOrientation::kPortrait, left + static_cast<std::int64_t>(x), top);
    for (std::size_t y = 0; y < rows; ++y) {
      const std::uint8_t dot = tile[y * kTileColumns + x];
      to[y] = gains ? static_cast<std::uint8_t>(to[y] | dot) : dot;
    }
  }
}

bool NoInk(const std::uint8_t* channel) {
  std::uint64_t any = 0;
  for (std::size_t i = 0; i < kTileBytes; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, channel + i, sizeof word);
    any |= word;
  }
  return any == 0;
}

void SeparatePortrait(const PageSlices& s, const PageMapping& m, const PixelSteps& steps, PixelRowKernel kernel,
                      const PixelPlanes& out) {
  alignas(64) std::uint8_t tile[kChannels * kTileBytes];
  std::uint8_t* const channels[kChannels] = {tile, tile + kTileBytes, tile + 2 * kTileBytes, tile + 3 * kTileBytes,
                                             tile + 4 * kTileBytes};
  std::uint8_t* const planes[kChannels] = {out.red, out.green, out.blue, out.black, out.overlay};
  const bool made[kChannels] = {true, true, true, steps.blackSource != 0, steps.overlayFromText};
  for (std::int64_t left = 0; left < m.width; left += kTileColumns) {
    const auto columns = static_cast<std::size_t>(std::min<std::int64_t>(kTileColumns, m.width - left));
    for (std::int64_t top = 0; top < m.height; top += kTileRows) {
      const auto rows = static_cast<std::size_t>(std::min<std::int64_t>(kTileRows, m.height - top));
      // Black and overlay only gain ink: the tile starts without and is ORed in.
      std::memset(channels[3], 0, 2 * kTileBytes);
      for (std::size_t y = 0; y < rows; ++y) {
        PixelRows in = RowsAt(s, top + static_cast<std::int64_t>(y));
        const auto skip = static_cast<std::size_t>(3 * left);
        in = {in.page + skip, in.blackText + skip, in.underText + skip, in.overlayText + skip};
        const std::size_t at = y * kTileColumns;
        kernel(in, {channels[0] + at, channels[1] + at, channels[2] + at, channels[3] + at, channels[4] + at},
               columns);
      }
      for (std::size_t c = 0; c < kChannels; ++c) {
        // Black and overlay are ORed in: a tile without their ink leaves them be.
        const bool gains = c >= 3;
        if (made[c] && !(gains && NoInk(channels[c]))) {
          TurnTileChannel(channels[c], rows, columns, left, top, planes[c], gains);
        }
      }
    }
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
  // Every step treats the three channels alike, so blue-first pixels only
  // swap the red and blue outputs.
  PixelPlanes planes = out;
  if (m.red != 0) std::swap(planes.red, planes.blue);
  const PixelRowKernel kernel = PixelRowKernelFor(steps, BestVectorSet());
  if (m.shape == PageOrientation::kPortrait) {
    SeparatePortrait(s, m, steps, kernel, planes);
    return;
  }
  for (std::int64_t y = 0; y < m.height; ++y) {
    kernel(RowsAt(s, y), Offset(planes, image::PlanePositionOnPage(PageOrientation::kLandscape, 0, y)),
           static_cast<std::size_t>(m.width));
  }
}

}  // namespace zk::graphics
