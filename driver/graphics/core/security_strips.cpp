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
    static_assert(kSecurityStripWidth == 7 * 8 + 4);
    for (std::size_t l = 0; l < strip.lines; ++l) {
      const std::uint8_t* line = plane.data() + strip.first + l * strip.pitch;
      std::uint64_t any = 0;
      for (std::size_t k = 0; k < 7; ++k) {
        std::uint64_t word;
        std::memcpy(&word, line + 8 * k, sizeof word);
        any |= word;
      }
      std::uint32_t tail;
      std::memcpy(&tail, line + 56, sizeof tail);
      inked[l] = (any | tail) != 0 ? 1 : 0;
    }
    return;
  }
  // Lines across rows: sweep the strip row by row.
  std::uint8_t* const out = inked.data();
  for (std::size_t i = 0; i < kSecurityStripWidth; ++i) {
    const std::uint8_t* row = plane.data() + strip.first + i * strip.step;
    for (std::size_t l = 0; l < strip.lines; ++l) out[l] |= row[l];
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

void OrBytes(std::uint8_t* to, const std::uint8_t* from, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) to[i] |= from[i];
}

// to[i] |= from[count - 1 - i]; eight bytes a step, a word's bytes reversed.
void OrReversed(std::uint8_t* to, const std::uint8_t* from, std::size_t count) {
  std::size_t i = 0;
  for (; i + 8 <= count; i += 8) {
    std::uint64_t into;
    std::uint64_t word;
    std::memcpy(&into, to + i, sizeof into);
    std::memcpy(&word, from + count - 8 - i, sizeof word);
    into |= __builtin_bswap64(word);
    std::memcpy(to + i, &into, sizeof into);
  }
  for (; i < count; ++i) to[i] |= from[count - 1 - i];
}

// Both passes on one run: the mirror (line l gains line start + end - l),
// then the swap (the two halves of the first 4q lines gain each other). A
// run's lines are ORed only with lines of the same run, so runs and strips
// may go one after the other, and the mirror leaves the set of inked lines,
// hence the runs, as they were.
void TransformRun(std::uint8_t* plane, const Strip& strip, const Run& run, std::vector<std::uint8_t>& saved) {
  const std::size_t length = run.end - run.start + 1;
  if (length < 2) return;
  const std::size_t half = length >= 4 ? length / 4 * 2 : 0;
  if (strip.step == 1) {
    // Lines are rows; a line's bytes lie side by side.
    constexpr std::size_t kWidth = kSecurityStripWidth;
    std::uint8_t* const first = plane + strip.first + run.start * strip.pitch;
    const auto line = [&](std::size_t l) { return first + l * strip.pitch; };
    saved.resize(length * kWidth);
    for (std::size_t l = 0; l < length; ++l) std::memcpy(saved.data() + l * kWidth, line(l), kWidth);
    for (std::size_t l = 0; l < length; ++l) OrBytes(line(l), saved.data() + (length - 1 - l) * kWidth, kWidth);
    if (half == 0) return;
    for (std::size_t l = 0; l < 2 * half; ++l) std::memcpy(saved.data() + l * kWidth, line(l), kWidth);
    for (std::size_t l = 0; l < half; ++l) {
      OrBytes(line(l), saved.data() + (l + half) * kWidth, kWidth);
      OrBytes(line(l + half), saved.data() + l * kWidth, kWidth);
    }
    return;
  }
  // Lines are columns; each row of the strip holds the run as one stretch,
  // and a row's bytes meet only bytes of the same row.
  saved.resize(length);
  for (std::size_t i = 0; i < kSecurityStripWidth; ++i) {
    std::uint8_t* const stretch = plane + strip.first + i * strip.step + run.start * strip.pitch;
    std::memcpy(saved.data(), stretch, length);
    OrReversed(stretch, saved.data(), length);
    if (half == 0) continue;
    std::memcpy(saved.data(), stretch, 2 * half);
    OrBytes(stretch, saved.data() + half, half);
    OrBytes(stretch + half, saved.data(), half);
  }
}

}  // namespace

void TransformSecurityStripsInPlace(image::PlaneSpan plane, image::PageOrientation orientation) {
  if (plane.size() != kPlaneBytes) return;
  std::vector<std::uint8_t> inked;
  std::vector<std::uint8_t> saved;
  for (const Strip& strip : StripsOf(orientation)) {
    InkedLines(plane, strip, inked);
    for (const Run& run : RunsOf(inked)) TransformRun(plane.data(), strip, run, saved);
  }
}

void TransformSecurityStrips(image::PlaneSpan black, image::PlaneSpan out, image::PageOrientation orientation) {
  if (black.size() != kPlaneBytes || out.size() != kPlaneBytes) return;
  TransformSecurityStripsInPlace(black, orientation);
  std::memcpy(out.data(), black.data(), out.size());
}

}  // namespace zk::graphics
