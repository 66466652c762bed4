// Panel composition of a full page (colour, black from colour, overlay from
// text, mask, security) in both orientations, without a look-up table and
// with a text one, against the warm floor of the same bytes, timed in the
// same iteration right after the page, so all find the cache as warm. The
// floor is the faster of two ways to move the page's traffic (read the four
// slices, write the seven planes): a loop keeping its accumulators in
// registers, and memcpy of as many bytes read and written. (A pass with
// vector accumulators in an array ran twice as long as either, which
// flattered the ratios.)
// The ratio holds on a noisy machine.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "driver/graphics/core/compose_panels.h"
#include "driver/graphics/core/derived_settings.h"
#include "driver/graphics/core/page_geometry.h"
#include "driver/graphics/image/print_area.h"
#include "driver/settings/model_tables.h"
#include "platform/sysroot/sysroot.h"

namespace {

using namespace zk;
using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// The least any composition must do: read every byte of the four slices and
// write every byte of the seven planes, once. Two ways to do it follow.

// Eight 64-bit accumulators in named locals, so none of them lives in memory.
std::uint8_t RegisterFloor(const std::array<Bytes, 4>& slices, Bytes& planes) {
  std::uint64_t a0 = 0, a1 = 0, a2 = 0, a3 = 0, a4 = 0, a5 = 0, a6 = 0, a7 = 0;
  for (const Bytes& slice : slices) {
    const std::size_t words = slice.size() / 64 * 8;
    const std::uint8_t* p = slice.data();
    for (std::size_t i = 0; i < words; i += 8) {
      std::uint64_t w[8];
      std::memcpy(w, p + i * 8, sizeof w);
      a0 |= w[0], a1 |= w[1], a2 |= w[2], a3 |= w[3], a4 |= w[4], a5 |= w[5], a6 |= w[6], a7 |= w[7];
    }
  }
  // Every byte of the words counts, so that no load can be narrowed away.
  std::uint64_t all = a0 | a1 | a2 | a3 | a4 | a5 | a6 | a7;
  all |= all >> 32;
  all |= all >> 16;
  const auto seed = static_cast<std::uint8_t>(all | all >> 8);
  std::memset(planes.data(), seed, planes.size());
  return seed;
}

// memcpy moves a byte read and a byte written: half the traffic in bytes,
// from the slices in turn into `scratch`.
std::uint8_t CopyFloor(const std::array<Bytes, 4>& slices, Bytes& scratch) {
  std::size_t at = 0;
  for (const Bytes& slice : slices) {
    const std::size_t n = std::min(slice.size(), scratch.size() - at);
    std::memcpy(scratch.data() + at, slice.data(), n);
    at += n;
  }
  return scratch[at / 2];
}

// A sysroot in a temporary folder holding a text look-up table at C:\bench.lut.
const std::u16string& TextLutPath() {
  static const std::u16string path = [] {
    const auto root = std::filesystem::temp_directory_path() / ("zk-compose-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "c");
    sysroot::UseRoot(root);
    std::ofstream lut(root / "c" / "bench.lut");
    for (int curve = 0; curve < 4; ++curve) {
      for (int i = 0; i < 256; ++i) lut << (255 - (255 - i) * 9 / 10) << (i == 255 ? "\n" : ",");
    }
    return std::u16string(u"C:\\bench.lut");
  }();
  return path;
}

struct PageFixture {
  explicit PageFixture(bool portrait) {
    const LONG width = portrait ? 664 : 1036;
    const LONG height = portrait ? 1036 : 664;
    stride = graphics::RowStride24(width);
    for (Bytes& s : slices) s.assign(static_cast<std::size_t>(stride * height), 255);
    std::uint32_t x = 12345;
    for (LONG y = 0; y < height; ++y) {
      for (LONG c = 0; c < width; ++c) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        std::uint8_t* p = slices[0].data() + y * stride + 3 * c;
        p[0] = static_cast<std::uint8_t>((y * 255 / height + (x >> 28)) & 0xFF);
        p[1] = static_cast<std::uint8_t>(c * 255 / width);
        p[2] = static_cast<std::uint8_t>(128 + (x >> 29));
        if (y % 97 < 12 && c % 50 < 30) p[0] = p[1] = p[2] = 0;         // black bars
        if (y % 131 < 8) slices[3][y * stride + 3 * c] = 0;           // overlay text
      }
    }
    view = {slices[0], slices[1], slices[2], slices[3], width, height, stride, false};
    dm.job.cardId = settings::GetCardId(0);
    dm.job.sideMode = spool::kSideModeOneSide;
    dm.job.orientation = portrait ? graphics::kPortrait : graphics::kLandscape;
    dm.front.printMode = 19;
    dm.front.resinKUse = 32;
    dm.front.uvMode = 17;
    dm.front.securityErase = 1;
    dm.area.areaEnabled = 1;
    dm.area.rects[0] = {1, 100, 100, 200, 100, image::kRectInkSpInk2, 1};
    dm.area.levelA0 = 200;
    dm.area.levelA1 = {180, 120, 60};
  }
  LONG stride = 0;
  std::array<Bytes, 4> slices;
  graphics::PageSlices view;
  settings::PrivateDevmode dm{};
};

void BM_ComposePage(benchmark::State& state) {
  const bool portrait = state.range(0) != 0;
  const bool lut = state.range(1) != 0;
  PageFixture page(portrait);
  if (lut) {
    const std::u16string& path = TextLutPath();
    page.dm.lut.lutEnabled = 1;
    page.dm.lut.lutIndex = 0;
    std::copy(path.begin(), path.end(), page.dm.lut.lutPaths[0].begin());
  }
  std::size_t written = 0;
  const graphics::PanelWriter writer{[] { return true; },
                                     [&written](spool::SpoolRecordType, std::span<const std::uint8_t> payload,
                                                std::uint32_t) {
                                       written += payload.size();
                                       benchmark::DoNotOptimize(payload.data());
                                       return true;
                                     }};
  Bytes floorPlanes(7 * spool::kPlaneBytes);
  std::size_t sliceBytes = 0;
  for (const Bytes& slice : page.slices) sliceBytes += slice.size();
  Bytes copyScratch((sliceBytes + floorPlanes.size()) / 2);
  double floorSeconds = 0;
  std::array<double, 2> floorsSeconds{};  // registers, memcpy
  graphics::ComposeWork work;  // kept from page to page, as through a document
  double composeSeconds = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    written = 0;
    graphics::ComposePage(page.dm, 1, page.view, writer, work);
    const auto t1 = Clock::now();
    benchmark::DoNotOptimize(RegisterFloor(page.slices, floorPlanes));
    benchmark::ClobberMemory();
    const auto t2 = Clock::now();
    benchmark::DoNotOptimize(CopyFloor(page.slices, copyScratch));
    benchmark::ClobberMemory();
    const auto t3 = Clock::now();
    const std::array<double, 2> floors{Seconds(t2 - t1), Seconds(t3 - t2)};
    for (std::size_t i = 0; i < floors.size(); ++i) floorsSeconds[i] += floors[i];
    floorSeconds += *std::min_element(floors.begin(), floors.end());
    composeSeconds += Seconds(t1 - t0);
    state.SetIterationTime(Seconds(t1 - t0));
  }
  if (written < 7 * spool::kPlaneBytes) state.SkipWithError("the page did not write all of its planes");
  const auto n = static_cast<double>(state.iterations());
  state.counters["ms_per_page"] = composeSeconds / n * 1e3;
  state.counters["floor_ms"] = floorSeconds / n * 1e3;
  state.counters["register_floor_ms"] = floorsSeconds[0] / n * 1e3;
  state.counters["memcpy_floor_ms"] = floorsSeconds[1] / n * 1e3;
  state.counters["ratio_to_floor"] = floorSeconds > 0 ? composeSeconds / floorSeconds : 0;
}

BENCHMARK(BM_ComposePage)
    ->ArgNames({"portrait", "text_lut"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
