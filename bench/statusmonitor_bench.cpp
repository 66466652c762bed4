// One status poll of the status monitor, through the x86 libraries loaded
// by name, against the emulated printer: over USB (TEST UNIT READY and the
// status page) and over the network (one status request and its reply).
// Each against a raw loopback exchange of the same bytes in the same run: a
// Unix packet ping-pong for USB, a UDP request and echo for the network.
#include <benchmark/benchmark.h>

#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "emulator/network_printer.h"
#include "emulator/usb_printer.h"
#include "platform/net/net_settings.h"
#include "platform/net/socket.h"
#include "platform/sysroot/sysroot.h"
#include "statusmonitor/printer_list.h"
#include "statusmonitor/status_poll.h"

namespace {

using namespace zk;
using Clock = std::chrono::steady_clock;

// Converts a steady-clock span to fractional seconds, so the poll and raw spans can be summed as
// doubles and divided into a ratio.
double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// The bytes of one poll: what goes out and what comes back, per exchange.
struct Exchange {
  // Bytes the raw baseline sends for this exchange.
  std::size_t out;
  // Length the echo answers with; it travels in the first byte of the outgoing packet, so it must
  // fit in one byte (88 does, as does 24).
  std::size_t back;
};
// TEST UNIT READY, then LOG SENSE of the 44-byte status page (command
// blocks and completions as the device layer carries them, roughly).
constexpr std::array<Exchange, 2> kUsbPoll{{{44, 44}, {44, 88}}};
// The status request (header and one item) and its reply (header, item).
constexpr std::array<Exchange, 1> kNetPoll{{{20, 24}}};

// Makes a new empty folder under /tmp with mkdtemp and makes it the sysroot, so each benchmark
// starts without state left by an earlier run; false when the folder cannot be made.
bool UseFreshSysroot() {
  char folder[] = "/tmp/zk-statmon-bench-XXXXXX";
  if (::mkdtemp(folder) == nullptr) return false;
  sysroot::UseRoot(folder);
  return true;
}

// A UDP port free on every local address just now.
std::uint16_t FreeUdpPort() {
  net::SocketErrorCode error = 0;
  // Binds a datagram socket to port 0 on the any address so the system picks the port, then reads
  // it back; any failure of create, bind or lookup gives 0. The port is only known free at that
  // moment.
  net::Socket probe = net::Socket::Create(net::SocketKind::kDatagram, error);
  net::Ipv4Endpoint bound;
  if (!probe.Valid() || probe.Bind({{0, 0, 0, 0}, 0}) != 0 || probe.LocalEndpoint(bound) != 0) return 0;
  return bound.port;
}

// Raw baseline for the USB poll: a SOCK_SEQPACKET pair whose echo thread answers each packet with
// as many bytes as the packet's first byte asks for, so one Run carries the same out and back
// sizes as the poll.
class PacketEcho {
 public:
  PacketEcho() {
    ::socketpair(AF_UNIX, SOCK_SEQPACKET, 0, fds_.data());
    echo_ = std::thread([this] {
      std::array<char, 256> buffer{};
      for (;;) {
        // Each recv takes one whole packet; 0 or an error, as after the destructor's shutdown,
        // ends the thread.
        if (::recv(fds_[1], buffer.data(), buffer.size(), 0) <= 0) return;
        // Read as unsigned so a length such as 200 stays 200 instead of going negative; the reply
        // reuses the receive buffer, so bytes past the packet are what the buffer held.
        const std::size_t back = static_cast<unsigned char>(buffer[0]);
        if (::send(fds_[1], buffer.data(), back, 0) <= 0) return;
      }
    });
  }
  // The shutdown makes the echo thread's recv return 0 so join can finish; both descriptors are
  // closed only after the thread stops using them.
  ~PacketEcho() {
    ::shutdown(fds_[0], SHUT_RDWR);
    echo_.join();
    ::close(fds_[0]);
    ::close(fds_[1]);
  }
  // For each exchange, puts the wanted reply length in byte 0, sends e.out bytes and waits for the
  // echo: with kUsbPoll, 44 out and 44 back, then 44 out and 88 back. Send and recv results are
  // not checked.
  template <std::size_t N>
  void Run(const std::array<Exchange, N>& exchanges) {
    std::array<char, 256> packet{};
    for (const Exchange& e : exchanges) {
      packet[0] = static_cast<char>(e.back);
      ::send(fds_[0], packet.data(), e.out, 0);
      ::recv(fds_[0], packet.data(), packet.size(), 0);
    }
  }

 private:
  // fds_[0] is the measuring end, fds_[1] the echo thread's end.
  std::array<int, 2> fds_{};
  std::thread echo_;
};

class DatagramEcho {
 public:
  DatagramEcho() {
    net::SocketErrorCode error = 0;
    server_ = net::Socket::Create(net::SocketKind::kDatagram, error);
    client_ = net::Socket::Create(net::SocketKind::kDatagram, error);
    server_.Bind({{127, 0, 0, 1}, 0});
    client_.Bind({{127, 0, 0, 1}, 0});
    // to_ gets the server's bound address, where every client datagram goes.
    server_.LocalEndpoint(to_);
    echo_ = std::thread([this] {
      std::array<std::uint8_t, 512> buffer{};
      for (;;) {
        net::Ipv4Endpoint from;
        bool truncated = false;
        net::SocketErrorCode socketError = 0;
        // Waits without a limit; any outcome but ready ends the thread.
        if (server_.WaitReadable(std::nullopt, socketError) != net::Socket::Wait::kReady) return;
        const long got = server_.ReceiveDatagram(buffer, from, truncated, socketError);
        if (got <= 0 || buffer[0] == 0xFF) return;
        // The reply holds buffer[0] bytes: kNetPoll's 20-byte request carries 24, so 24 bytes go
        // back to the sender.
        server_.SendTo(std::span(buffer).first(buffer[0]), from);
      }
    });
  }
  // The stop datagram from the client wakes the server thread's wait and makes it return, so join
  // can finish.
  ~DatagramEcho() {
    std::array<std::uint8_t, 1> stop{0xFF};
    client_.SendTo(stop, to_);
    echo_.join();
  }
  template <std::size_t N>
  void Run(const std::array<Exchange, N>& exchanges) {
    std::array<std::uint8_t, 512> packet{};
    for (const Exchange& e : exchanges) {
      packet[0] = static_cast<std::uint8_t>(e.back);
      net::SocketErrorCode error = 0;
      client_.SendTo(std::span(packet).first(e.out), to_);
      net::Ipv4Endpoint from;
      bool truncated = false;
      // Any outcome but ready ends the Run without reading the reply.
      if (client_.WaitReadable(std::nullopt, error) != net::Socket::Wait::kReady) return;
      client_.ReceiveDatagram(packet, from, truncated, error);
    }
  }

 private:
  net::Socket server_;
  net::Socket client_;
  net::Ipv4Endpoint to_;
  std::thread echo_;
};

// Each iteration times one StatusPoll and then one raw exchange back to back, so both see the same
// load; only the poll's span is reported as manual iteration time, while the raw span feeds only
// the ratio counter.
template <typename Raw, std::size_t N>
void Measure(benchmark::State& state, statmon::PrinterAccess& access, statmon::MonitorState& monitor, Raw& raw,
             const std::array<Exchange, N>& exchanges) {
  double pollSeconds = 0;
  double rawSeconds = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    statmon::StatusPoll(access, monitor);
    const auto t1 = Clock::now();
    raw.Run(exchanges);
    const auto t2 = Clock::now();
    pollSeconds += Seconds(t1 - t0);
    rawSeconds += Seconds(t2 - t1);
    state.SetIterationTime(Seconds(t1 - t0));
  }
  // Judged once, after the loop, from the monitor state the last poll left: a nonzero
  // currentStatus or an empty list fails the run.
  if (monitor.currentStatus != 0 || monitor.printerCount == 0) state.SkipWithError("the poll failed");
  // Ratio of summed spans: poll totals of 300 µs against raw totals of 30 µs give 10; a zero raw
  // total gives 0 rather than dividing by zero.
  state.counters["ratio_to_raw_exchange"] = rawSeconds > 0 ? pollSeconds / rawSeconds : 0;
}

// Finds the emulated USB printer through the normal list build, which needs usbLibraryPresent set,
// and polls the first entry.
void BM_StatusPollUsb(benchmark::State& state) {
  if (!UseFreshSysroot()) return state.SkipWithError("no temporary folder");
  std::string problem;
  auto printer = emu::UsbPrinter::Start({}, problem);
  if (!printer) return state.SkipWithError(problem.c_str());
  statmon::ClockWaiter waiter;
  statmon::PrinterAccess access(waiter);
  statmon::MonitorState monitor;
  monitor.usbLibraryPresent = true;
  // The list must build and hold at least one printer before entry 0 can be selected.
  if (statmon::BuildPrinterList(access, monitor) != statmon::ListBuild::kBuilt || monitor.printerCount == 0) {
    return state.SkipWithError("no printer found");
  }
  statmon::SelectEntry(monitor, 0);
  PacketEcho raw;
  Measure(state, access, monitor, raw, kUsbPoll);
  printer->Stop();
}

// The network entry is written by hand with the emulator's address instead of being discovered;
// the net settings point at the emulator's TCP and UDP ports.
void BM_StatusPollNetwork(benchmark::State& state) {
  if (!UseFreshSysroot()) return state.SkipWithError("no temporary folder");
  std::string problem;
  auto printer = emu::NetworkPrinter::Start({}, problem);
  if (!printer) return state.SkipWithError(problem.c_str());
  net::NetSettings settings;
  settings.printerTcpPort = printer->TcpPort();
  settings.printerUdpPort = printer->UdpPort();
  // A 0 here means no free port was found.
  settings.localUdpPort = FreeUdpPort();
  // The loopback broadcast address.
  settings.broadcast = {127, 255, 255, 255};
  net::SetNetSettings(settings);
  statmon::ClockWaiter waiter;
  statmon::PrinterAccess access(waiter);
  statmon::MonitorState monitor;
  monitor.entries = {{.displayName = u"NET:ZK-710", .isNetwork = true, .netAddress = printer->Address()}};
  monitor.printerCount = 1;
  statmon::SelectEntry(monitor, 0);
  DatagramEcho raw;
  Measure(state, access, monitor, raw, kNetPoll);
  printer->Stop();
}

}  // namespace

// With UseManualTime the reported time per iteration is the poll span passed to SetIterationTime,
// not the whole iteration.
BENCHMARK(BM_StatusPollUsb)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StatusPollNetwork)->UseManualTime()->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
