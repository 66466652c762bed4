// Error diffusion and colour adjustment of one page, in ns per pixel. Each
// iteration first copies the input into the working planes (memcpy of the
// same bytes the pass works on), timed on its own as the baseline, then runs
// the pass; the ratio of the two holds on a noisy machine.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

#include "driver/graphics/image/colour_adjust.h"
#include "driver/graphics/image/error_diffusion.h"

namespace {

using zk::image::kPlaneBytes;
using zk::image::kPlaneRowBytes;
using zk::image::kPlaneRows;
using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;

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

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Times `copy` (the baseline) and `pass` in every iteration; reports the
// pass's time as the iteration time.
template <class Copy, class Pass>
void Measure(benchmark::State& state, Copy&& copy, Pass&& pass) {
  double copySeconds = 0;
  double passSeconds = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    copy();
    benchmark::ClobberMemory();
    const auto t1 = Clock::now();
    pass();
    benchmark::ClobberMemory();
    const auto t2 = Clock::now();
    copySeconds += Seconds(t1 - t0);
    passSeconds += Seconds(t2 - t1);
    state.SetIterationTime(Seconds(t2 - t1));
  }
  const double pixels = static_cast<double>(state.iterations()) * static_cast<double>(kPlaneBytes);
  state.counters["ns_per_pixel"] = passSeconds * 1e9 / pixels;
  state.counters["memcpy_ns_per_pixel"] = copySeconds * 1e9 / pixels;
  state.counters["ratio_to_memcpy"] = copySeconds > 0 ? passSeconds / copySeconds : 0;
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
