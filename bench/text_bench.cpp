// Text on the driver's surface: black text (copied into the slices) against
// plain coloured text (drawn directly), both through DrvTextOut on a device
// surface of the standard card, measured in the same run. A second pair sets
// the whole-surface form of the slice copy (save, whiten and compare the
// whole five-slice surface) against the same plain text, for comparison.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "driver/graphics/core/derived_settings.h"
#include "driver/graphics/core/drv_functions.h"
#include "driver/graphics/core/page_geometry.h"
#include "driver/graphics/core/pdev.h"
#include "driver/graphics/core/surface.h"
#include "driver/settings/defaults.h"
#include "platform/gdi/device.h"
#include "platform/gdi/engine.h"
#include "platform/gdi/fonts.h"
#include "platform/gdi/text_objects.h"

namespace {

using namespace zk::graphics;
using Clock = std::chrono::steady_clock;

constexpr MIX kCopyPen = 13;
constexpr ULONG kRed = 0x0000FF;

// A device of the standard card with its surface, made without a spooler.
struct BenchDevice {
  // Each step reads what earlier steps computed: settings, then derived values, geometry, band
  // parameters and halftone. ok is true only when the surface was created, and only then are its
  // slices painted white.
  BenchDevice() : pdev(std::make_unique<DriverPdev>()) {
    zk::settings::BuildDefaultSettings(pdev->settings, u"ZK Card Printer");
    pdev->derived = DeriveSettings(pdev->settings);
    pdev->geometry = ComputePageGeometry(pdev->settings, pdev->derived);
    pdev->bandParameters = ComputeBandParameters(pdev->settings.devmode.options, pdev->derived);
    pdev->halftone = SelectHalftone(pdev->derived);
    pdev->engineDevice = zk::gdi::CreateDeviceHandle(ToDhpdev(pdev.get()));
    ok = CreateSurface(*pdev);
    if (ok) PaintSlicesWhite(*pdev);
  }
  ~BenchDevice() {
    DestroySurface(*pdev);
    zk::gdi::DeleteDeviceHandle(pdev->engineDevice);
  }
  std::unique_ptr<DriverPdev> pdev;
  bool ok = false;
};

// One font and one string, opened once per benchmark so opening them is not timed; the text starts
// at 40,120.
struct Line {
  Line()
      : font(zk::gdi::Font::Open({u"Arial", -32, FW_NORMAL, false, zk::gdi::GlyphDepth::Gray})),
        str(font, u"Card holder 0123456789", POINTL{40, 120}) {}
  zk::gdi::FontObject font;
  zk::gdi::StringObject str;
};

// Draws the string with a solid brush of the given colour, without clip or opaque rectangle,
// through the driver's DrvTextOut.
BOOL Text(SURFOBJ* so, Line& line, ULONG colour) {
  BRUSHOBJ fore{colour, nullptr, 0};
  POINTL origin{0, 0};
  return DrvTextOut(so, line.str.get(), line.font.get(), nullptr, nullptr, nullptr, &fore, nullptr, &origin, kCopyPen);
}

// The whole-surface form the bounding rectangle replaces.
BOOL WholeSurfaceBlackText(DriverPdev& pdev, Line& line) {
  // Saves the whole surface, whitens it, draws the text in black with EngTextOut, and merges: for
  // each first-slice byte the text changed, the saved first-slice byte moves to the third slice
  // and the drawn byte goes to the first and second slices. For example a drawn 0 at index i
  // leaves first[2*slice+i] holding the old first[i], and first[i] and first[slice+i] holding 0.
  SURFOBJ* so = pdev.surfaceObject;
  auto* bits = static_cast<std::uint8_t*>(so->pvBits);
  const std::size_t total = so->cjBits;
  // Integer division: any remainder bytes past kSliceCount slices are only saved and written back
  // unchanged.
  const std::size_t slice = total / kSliceCount;
  std::vector<std::uint8_t> first(bits, bits + total);
  std::fill_n(bits, total, 255);
  BRUSHOBJ fore{0, nullptr, 0};
  POINTL origin{0, 0};
  const BOOL ok = EngTextOut(so, line.str.get(), line.font.get(), nullptr, nullptr, nullptr, &fore, nullptr, &origin,
                             kCopyPen);
  const std::vector<std::uint8_t> second(bits, bits + total);
  // When EngTextOut fails the loop does nothing, so the saved surface is written back unchanged.
  for (std::size_t i = 0; ok && i < slice; ++i) {
    if (second[i] == 255) continue;
    first[2 * slice + i] = first[i];
    first[slice + i] = second[i];
    first[i] = second[i];
  }
  std::copy(first.begin(), first.end(), bits);
  return ok;
}

// Each iteration draws plain red, then black, on the same surface; the summed spans divided by the
// iteration count give microseconds per call, and black_to_plain their ratio.
template <class Black>
void BlackAgainstPlain(benchmark::State& state, Black&& black) {
  BenchDevice device;
  if (!device.ok) {
    state.SkipWithError("no surface");
    return;
  }
  Line line;
  SURFOBJ* so = device.pdev->surfaceObject;
  Clock::duration plainTime{}, blackTime{};
  for (auto _ : state) {
    auto t0 = Clock::now();
    benchmark::DoNotOptimize(Text(so, line, kRed));
    auto t1 = Clock::now();
    benchmark::DoNotOptimize(black(*device.pdev, line));
    auto t2 = Clock::now();
    plainTime += t1 - t0;
    blackTime += t2 - t1;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["plain_us"] = std::chrono::duration<double, std::micro>(plainTime).count() / n;
  state.counters["black_us"] = std::chrono::duration<double, std::micro>(blackTime).count() / n;
  state.counters["black_to_plain"] =
      std::chrono::duration<double>(blackTime).count() / std::chrono::duration<double>(plainTime).count();
}

void BM_BlackTextBoundingRectangle(benchmark::State& state) {
  // Colour 0, black, sent through the driver's own DrvTextOut.
  BlackAgainstPlain(state, [](DriverPdev& pdev, Line& line) { return Text(pdev.surfaceObject, line, 0); });
}
BENCHMARK(BM_BlackTextBoundingRectangle);

void BM_BlackTextWholeSurface(benchmark::State& state) {
  BlackAgainstPlain(state, [](DriverPdev& pdev, Line& line) { return WholeSurfaceBlackText(pdev, line); });
}
BENCHMARK(BM_BlackTextWholeSurface);

}  // namespace

BENCHMARK_MAIN();
