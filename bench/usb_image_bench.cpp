// One card plane (687,904 bytes) sent with ZKCMD_ImageOut through the
// transport, the port manager and the device layer to the emulated
// printer's USB front, against a raw transfer of the same bytes over a Unix
// socket pair to a reader thread that acknowledges them, in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/stream_transfer.h"
#include "bench/bench_usb_printer.h"
#include "printeraccess/common/usb_commands.h"
#include "printeraccess/usblib/printer_search.h"
#include "printeraccess/usblib/usblib_exports.h"

namespace {

using namespace zk;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kPlaneBytes = 687'904;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

void BM_PlaneThroughImageOut(benchmark::State& state) {
  const bench::BenchUsbPrinter printer;
  if (!printer || usb::AdapterCount() != 1) {
    state.SkipWithError("no emulated printer");
    return;
  }
  std::vector<std::uint8_t> plane(kPlaneBytes);
  for (std::size_t i = 0; i < plane.size(); ++i) plane[i] = static_cast<std::uint8_t>(i % 251);
  bench::StreamTransfer raw(kPlaneBytes);
  double commandSeconds = 0;
  double rawSeconds = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    const INT result =
        ZKCMD_ImageOut(0, 0, plane.data(), static_cast<INT>(plane.size()), usbcmd::plane::kYellow, 0);
    const auto t1 = Clock::now();
    raw.Send(plane);
    const auto t2 = Clock::now();
    if (result != 0) {
      state.SkipWithError("ImageOut failed");
      break;
    }
    commandSeconds += Seconds(t1 - t0);
    rawSeconds += Seconds(t2 - t1);
    state.SetIterationTime(Seconds(t1 - t0));
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["image_out_ms"] = commandSeconds / n * 1e3;
  state.counters["raw_transfer_ms"] = rawSeconds / n * 1e3;
  state.counters["ratio_to_raw_transfer"] = rawSeconds > 0 ? commandSeconds / rawSeconds : 0;
}

}  // namespace

BENCHMARK(BM_PlaneThroughImageOut)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
