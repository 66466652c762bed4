#include "driver/graphics/core/security_strips.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace zk::graphics {

namespace {

using image::kPlaneBytes;
using image::kPlaneRowBytes;
using image::kPlaneRows;

// One strip: its lines, each kSecurityStripWidth bytes from `base` apart by
// `step`, the lines `pitch` apart.
struct Strip {
  std::size_t first = 0;  // offset of line 0's first byte
  std::size_t lines = 0;
  std::size_t pitch = 0;  // between lines
  std::size_t step = 0;   // between the bytes of a line
};

struct Run {
  std::size_t start = 0;
  std::size_t end = 0;  // inclusive
};

std::vector<Strip> StripsOf(image::PageOrientation orientation) {
  std::vector<Strip> strips;
  if (orientation == image::PageOrientation::kPortrait) {
    for (std::size_t row = 0; row + kSecurityStripWidth <= kPlaneRows; row += kSecurityStripWidth) {
      strips.push_back({row * kPlaneRowBytes, kPlaneRowBytes, 1, kPlaneRowBytes});
    }
  } else {
    for (std::size_t column = 0; column + kSecurityStripWidth <= kPlaneRowBytes; column += kSecurityStripWidth) {
      strips.push_back({column, kPlaneRows, kPlaneRowBytes, 1});
    }
  }
  return strips;
}

// Whether each line of the strip has a byte that is not zero.
void InkedLines(std::span<const std::uint8_t> plane, const Strip& strip, std::vector<std::uint8_t>& inked) {
  inked.assign(strip.lines, 0);
  if (strip.step == 1) {
    for (std::size_t l = 0; l < strip.lines; ++l) {
      const std::uint8_t* line = plane.data() + strip.first + l * strip.pitch;
      inked[l] = std::any_of(line, line + kSecurityStripWidth, [](std::uint8_t b) { return b != 0; }) ? 1 : 0;
    }
    return;
  }
  // Lines across rows: sweep the strip row by row.
  for (std::size_t i = 0; i < kSecurityStripWidth; ++i) {
    const std::uint8_t* row = plane.data() + strip.first + i * strip.step;
    for (std::size_t l = 0; l < strip.lines; ++l) inked[l] |= row[l];
  }
}

// Maximal runs of inked lines; a run reaching the strip's last line stops
// one line before it.
std::vector<Run> RunsOf(const std::vector<std::uint8_t>& inked) {
  std::vector<Run> runs;
  const std::size_t last = inked.size() - 1;
  std::size_t l = 0;
  while (l < inked.size()) {
    if (inked[l] == 0) {
      ++l;
      continue;
    }
    const std::size_t start = l;
    while (l < inked.size() && inked[l] != 0) ++l;
    std::size_t end = l - 1;
    if (end == last) {
      if (end == start) break;
      --end;
    }
    runs.push_back({start, end});
  }
  return runs;
}

void CopyLine(std::span<const std::uint8_t> from, std::span<std::uint8_t> to, const Strip& strip, std::size_t source,
              std::size_t destination) {
  const std::size_t s = strip.first + source * strip.pitch;
  const std::size_t d = strip.first + destination * strip.pitch;
  for (std::size_t i = 0; i < kSecurityStripWidth; ++i) {
    const std::size_t si = s + i * strip.step;
    const std::size_t di = d + i * strip.step;
    if (si >= from.size() || di >= to.size()) continue;
    to[di] = from[si];
  }
}

void OrInto(std::span<std::uint8_t> into, std::span<const std::uint8_t> from) {
  for (std::size_t i = 0; i < into.size(); ++i) into[i] |= from[i];
}

}  // namespace

void TransformSecurityStrips(image::PlaneSpan black, image::PlaneSpan out, image::PageOrientation orientation) {
  if (black.size() != kPlaneBytes || out.size() != kPlaneBytes) return;
  const auto strips = StripsOf(orientation);
  std::vector<std::uint8_t> inked;

  std::memset(out.data(), 0, out.size());
  for (const Strip& strip : strips) {
    InkedLines(black, strip, inked);
    for (const Run& run : RunsOf(inked)) {
      if (run.start >= run.end) continue;
      for (std::size_t l = run.start; l <= run.end; ++l) CopyLine(black, out, strip, l, run.start + run.end - l);
    }
  }
  OrInto(black, out);

  std::memset(out.data(), 0, out.size());
  for (const Strip& strip : strips) {
    InkedLines(black, strip, inked);
    for (const Run& run : RunsOf(inked)) {
      const std::size_t length = run.end - run.start + 1;
      if (length < 4) continue;
      const std::size_t half = length / 4 * 2;
      for (std::size_t l = run.start; l < run.start + half; ++l) {
        CopyLine(black, out, strip, l, l + half);
        CopyLine(black, out, strip, l + half, l);
      }
    }
  }
  OrInto(black, out);
  std::memcpy(out.data(), black.data(), out.size());
}

}  // namespace zk::graphics
