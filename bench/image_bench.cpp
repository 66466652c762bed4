// Error diffusion and colour adjustment of one page, in ns per pixel. Each
// iteration first copies the input into the working planes (memcpy of the
// same bytes the pass works on), timed on its own as the baseline, then runs
// the pass; the ratio of the two holds on a noisy machine.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "bench/copy_baseline.h"
#include "driver/colour/colour_adjust.h"
#include "driver/graphics/image/error_diffusion.h"

namespace {

using zk::image::kPlaneBytes;
using zk::image::kPlaneRowBytes;
using zk::image::kPlaneRows;
using Bytes = std::vector<std::uint8_t>;

// A page-like plane: gradients with noise, a white margin and a black bar.
Bytes PagePlane(std::uint32_t seed) {
  Bytes plane(kPlaneBytes);
  std::uint32_t x = seed * 2654435761u + 1;
  for (std::size_t r = 0; r < kPlaneRows; ++r) {
    for (std::size_t c = 0; c < kPlaneRowBytes; ++c) {
      x ^= x << 13;
      x ^= x >> 17;
      x ^= x << 5;
      std::uint8_t v = static_cast<std::uint8_t>((r * 255 / kPlaneRows + c * 255 / kPlaneRowBytes) / 2 + (x >> 28));
      if (c < 40 || r < 30) v = 255;
      if (r >= 600 && r < 620) v = 0;
      plane[r * kPlaneRowBytes + c] = v;
    }
  }
  return plane;
}

// Reports the pass's time per pixel against the copy's.
template <class Copy, class Pass>
void Measure(benchmark::State& state, Copy&& copy, Pass&& pass) {
  const auto seconds = zk::bench::TimeAgainstCopy(state, copy, pass);
  const double pixels = static_cast<double>(state.iterations()) * static_cast<double>(kPlaneBytes);
  state.counters["ns_per_pixel"] = seconds.pass * 1e9 / pixels;
  state.counters["memcpy_ns_per_pixel"] = seconds.copy * 1e9 / pixels;
  state.counters["ratio_to_memcpy"] = seconds.Ratio();
}

void BM_ErrorDiffusion(benchmark::State& state) {
  const Bytes grey = PagePlane(1);
  Bytes dots(kPlaneBytes);
  Measure(
      state, [&] { std::memcpy(dots.data(), grey.data(), kPlaneBytes); },
      [&] {
        zk::image::DiffuseToBlack(std::span<const std::uint8_t, kPlaneBytes>(grey),
                                  std::span<std::uint8_t, kPlaneBytes>(dots));
      });
}
BENCHMARK(BM_ErrorDiffusion)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Every step active, the heaviest settings a job can carry.
void BM_ColourAdjust(benchmark::State& state) {
  const Bytes red = PagePlane(2), green = PagePlane(3), blue = PagePlane(4);
  Bytes r(kPlaneBytes), g(kPlaneBytes), b(kPlaneBytes);
  const zk::settings::ColorSettings color{1, 12, -35, {14, 9, 22}, {25, -40, 10}};
  Measure(
      state,
      [&] {
        std::memcpy(r.data(), red.data(), kPlaneBytes);
        std::memcpy(g.data(), green.data(), kPlaneBytes);
        std::memcpy(b.data(), blue.data(), kPlaneBytes);
      },
      [&] { zk::image::ApplyColorAdjust(color, {r, g, b}); });
}
BENCHMARK(BM_ColourAdjust)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
