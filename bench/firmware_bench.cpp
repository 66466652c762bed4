// A firmware file of 16 blocks (1,032,160 bytes) sent with
// ZKCMD_UpdateFirmware through the transport, the port manager and the
// device layer to the emulated printer's USB front, which reassembles it,
// against a raw transfer of the same bytes over a Unix socket pair to a
// reader thread that acknowledges them, in the same run. The library's
// time includes reading the file (from the page cache after the first run).
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/stream_transfer.h"
#include "bench/bench_usb_printer.h"
#include "platform/sysroot/sysroot.h"
#include "printeraccess/common/usb_commands.h"
#include "printeraccess/usblib/printer_search.h"
#include "printeraccess/usblib/usblib_exports.h"

namespace {

using namespace zk;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kFirmwareBytes = 16 * usbcmd::kFirmwareBlockData;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

void BM_FirmwareThroughUpdateFirmware(benchmark::State& state) {
  const bench::BenchUsbPrinter printer;
  if (!printer || usb::AdapterCount() != 1) {
    state.SkipWithError("no emulated printer");
    return;
  }
  std::vector<std::uint8_t> firmware(kFirmwareBytes);
  for (std::size_t i = 0; i < firmware.size(); ++i) firmware[i] = static_cast<std::uint8_t>(i % 253);
  const auto file = sysroot::HostPath(u"C:\\firmware.prf");
  std::ofstream(*file, std::ios::binary)
      .write(reinterpret_cast<const char*>(firmware.data()), static_cast<std::streamsize>(firmware.size()));
  bench::StreamTransfer raw(kFirmwareBytes);
  double commandSeconds = 0;
  double rawSeconds = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    const INT result = ZKCMD_UpdateFirmware(0, 0, u"C:\\firmware.prf");
    const auto t1 = Clock::now();
    raw.Send(firmware);
    const auto t2 = Clock::now();
    if (result != 0) {
      state.SkipWithError("UpdateFirmware failed");
      break;
    }
    commandSeconds += Seconds(t1 - t0);
    rawSeconds += Seconds(t2 - t1);
    state.SetIterationTime(Seconds(t1 - t0));
  }
  if (printer->State().Firmware() != firmware) state.SkipWithError("the printer's image differs");
  const double n = static_cast<double>(state.iterations());
  state.counters["update_firmware_ms"] = commandSeconds / n * 1e3;
  state.counters["raw_transfer_ms"] = rawSeconds / n * 1e3;
  state.counters["throughput_MB_s"] = commandSeconds > 0 ? n * kFirmwareBytes / commandSeconds / 1e6 : 0;
  state.counters["ratio_to_raw_transfer"] = rawSeconds > 0 ? commandSeconds / rawSeconds : 0;
}

}  // namespace

BENCHMARK(BM_FirmwareThroughUpdateFirmware)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
