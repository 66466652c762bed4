// A TEST UNIT READY round trip through the USB library's transport, the port
// manager and the device layer to the emulated printer's USB front, against
// a raw ping-pong of one packet on a Unix SOCK_SEQPACKET socket pair between
// two threads, in the same run.
#include <benchmark/benchmark.h>

#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "bench/bench_usb_printer.h"
#include "printeraccess/usblib/port_manager_binding.h"
#include "printeraccess/usblib/scsi_command.h"

namespace {

using namespace zk;
using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Ping-pong of a 44-byte packet (the size of an execute request) with an echo thread.
class RawPingPong {
 public:
  RawPingPong() {
    ::socketpair(AF_UNIX, SOCK_SEQPACKET, 0, fds_.data());
    echo_ = std::thread([this] {
      std::array<char, 128> buffer{};
      for (;;) {
        const ssize_t got = ::recv(fds_[1], buffer.data(), buffer.size(), 0);
        if (got <= 0 || ::send(fds_[1], buffer.data(), static_cast<std::size_t>(got), 0) != got) return;
      }
    });
  }
  ~RawPingPong() {
    ::shutdown(fds_[0], SHUT_RDWR);
    echo_.join();
    ::close(fds_[0]);
    ::close(fds_[1]);
  }
  void RoundTrip() {
    std::array<char, 44> packet{};
    ::send(fds_[0], packet.data(), packet.size(), 0);
    ::recv(fds_[0], packet.data(), packet.size(), 0);
  }

 private:
  std::array<int, 2> fds_{};
  std::thread echo_;
};

void BM_TestUnitReadyRoundTrip(benchmark::State& state) {
  const bench::BenchUsbPrinter printer;
  const usb::PortManager* manager = usb::LoadedPortManager();
  if (!printer || manager == nullptr || manager->supportInfo() != 0x0101) {
    state.SkipWithError("no emulated printer");
    return;
  }
  RawPingPong raw;
  const std::array<std::uint8_t, 6> cdb{};
  double transportSeconds = 0;
  double rawSeconds = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    usb::ScsiCommand command(0, 0);
    command.AllocateRequestBlocks();
    benchmark::DoNotOptimize(command.ExecuteCommand(0, usb::CdbKind::k6, cdb, nullptr, 0));
    command.ReleaseRequestBlocks();
    const auto t1 = Clock::now();
    raw.RoundTrip();
    const auto t2 = Clock::now();
    transportSeconds += Seconds(t1 - t0);
    rawSeconds += Seconds(t2 - t1);
    state.SetIterationTime(Seconds(t1 - t0));
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["round_trip_us"] = transportSeconds / n * 1e6;
  state.counters["raw_ping_pong_us"] = rawSeconds / n * 1e6;
  state.counters["ratio_to_raw_ping_pong"] = rawSeconds > 0 ? transportSeconds / rawSeconds : 0;
}

}  // namespace

BENCHMARK(BM_TestUnitReadyRoundTrip)->UseManualTime()->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
