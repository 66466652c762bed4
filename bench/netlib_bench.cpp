// One card plane (664 x 1036 dots) sent with the image call of the network
// library through a session to a peer that discards what it reads, against a
// raw send of the same 687,932-byte message on a plain socket to the same
// peer in the same run.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

#include "platform/net/net_settings.h"
#include "platform/net/socket.h"
#include "platform/sysroot/sysroot.h"
#include "printeraccess/netlib/message.h"
#include "printeraccess/netlib/printer_record.h"
#include "printeraccess/netlib/request_messages.h"
#include "printeraccess/netlib/requests.h"
#include "printeraccess/netlib/session.h"

namespace {

using namespace zk;
using Clock = std::chrono::steady_clock;

// 664 x 1036 dots at one byte per dot is 687,904 bytes.
constexpr std::size_t kPlaneBytes = 664 * 1036;
// The message adds 28 bytes to the plane. The static_assert below ties this hand-written figure to
// DataMessageLength, so if the head's size ever changes, the build stops instead of the raw send
// and the image call putting different byte counts on the wire.
constexpr std::size_t kPlaneMessage = 687'932;
static_assert(net::DataMessageLength(kPlaneBytes) == kPlaneMessage);

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Accepts connections on loopback, greets each with an accepted connect reply
// and discards whatever arrives until the peer closes.
class DiscardingPeer {
 public:
  // Binding to port 0 lets the system pick a free loopback port. It is read back and stored before
  // the serving thread starts, so Port() is ready once construction ends.
  DiscardingPeer() {
    net::SocketErrorCode error = 0;
    listener_ = net::Socket::Create(net::SocketKind::kStream, error);
    listener_.Bind({{127, 0, 0, 1}, 0});
    listener_.Listen(4);
    net::Ipv4Endpoint where;
    listener_.LocalEndpoint(where);
    port_ = where.port;
    thread_ = std::thread([this] { Serve(); });
  }
  // stop_ is set before the poke connects, so Serve wakes, accepts the poke, sees stop_ and leaves
  // its loop. The join then waits for every reader, and a reader ends only when its connection
  // closes. The benchmark closes its session and raw socket before the peer goes out of scope.
  ~DiscardingPeer() {
    stop_ = true;
    // A last connection wakes the accept.
    net::SocketErrorCode error = 0;
    net::Socket poke = net::Socket::Create(net::SocketKind::kStream, error);
    poke.Connect({{127, 0, 0, 1}, port_}, 30'000);
    thread_.join();
  }
  std::uint16_t Port() const { return port_; }

 private:
  // Each accepted connection gets its own reader thread, so the session and the raw socket drain
  // at the same time.
  void Serve() {
    std::vector<std::thread> readers;
    while (!stop_) {
      net::SocketErrorCode error = 0;
      if (listener_.WaitReadable(std::nullopt, error) != net::Socket::Wait::kReady) break;
      net::Socket peer = listener_.Accept(error);
      if (!peer.Valid() || stop_) break;
      // Moving the socket into the lambda makes each reader the sole owner of its connection. The
      // lambda is mutable because sending and receiving change the socket.
      readers.emplace_back([socket = std::move(peer)]() mutable {
        std::array<std::uint8_t, net::kConnectReplySize> greeting{};
        // Every connection is greeted, including the raw socket, which never reads the reply.
        net::WriteHeader(greeting, {net::kSessionReply, net::kSessionAccepted,
                                    net::WordCountFor(net::kConnectReplySize), 0, 0});
        net::SocketErrorCode e = socket.SendAll(greeting);
        std::vector<std::uint8_t> sink(256 * 1024);
        while (e == 0) {
          if (socket.WaitReadable(std::nullopt, e) != net::Socket::Wait::kReady) break;
          // A result of 0 is an orderly close and ends the reader. A would-block result clears the
          // error so the loop waits again. Any other error leaves e non-zero and ends the loop.
          const long n = socket.ReceiveSome(sink, e);
          if (n == 0) break;
          if (n < 0 && e == net::WSAEWOULDBLOCK) e = 0;
        }
      });
    }
    for (auto& reader : readers) reader.join();
  }

  net::Socket listener_;
  std::uint16_t port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// Only the image call's time becomes the iteration time. The raw send is timed beside it for the
// ratio.
void BM_PlaneThroughImageCall(benchmark::State& state) {
  const auto root = std::filesystem::temp_directory_path() / ("zk-netlib-bench-" + std::to_string(::getpid()));
  sysroot::UseRoot(root);
  DiscardingPeer peer;
  net::NetSettings settings;
  // The library is pointed at the peer's port before Connect runs.
  settings.printerTcpPort = peer.Port();
  net::SetNetSettings(settings);

  const std::vector<std::uint8_t> plane(kPlaneBytes, 0x5A);
  // The raw send's message: the image message's head, then the plane.
  std::vector<std::uint8_t> message(kPlaneMessage, 0x5A);
  // Only the head is written over the message's first bytes. The rest stays 0x5A like the plane,
  // so both paths send the same 687,932 bytes.
  net::WriteHeader(message, {net::kPrinterRequest, net::kRequestImage, net::WordCountFor(kPlaneMessage), 0, 1});
  std::uint32_t requestNumber = 1;

  const std::array<std::uint8_t, 4> address{127, 0, 0, 1};
  std::array<std::uint8_t, net::kPrinterRecordSize> record{};
  net::PrinterConnection* session = nullptr;
  std::int32_t error = 0;
  // A non-zero result means no session. The benchmark stops before the raw socket is opened.
  if (net::Connect(&session, net::kModeSession, &error, address.data(), record.data(), 0) != 0) {
    state.SkipWithError("no session");
    return;
  }
  net::SocketErrorCode socketError = 0;
  net::Socket raw = net::Socket::Create(net::SocketKind::kStream, socketError);
  raw.Connect({address, peer.Port()}, 30'000);

  double rawSeconds = 0, sessionSeconds = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    if (raw.SendAll(message) != 0) state.SkipWithError("raw send failed");
    const auto t1 = Clock::now();
    if (net::ImageOut(session, &error, &requestNumber, plane.data(), kPlaneBytes, net::kPlaneCyan, 0) != 0) {
      state.SkipWithError("image call failed");
    }
    const auto t2 = Clock::now();
    rawSeconds += Seconds(t1 - t0);
    sessionSeconds += Seconds(t2 - t1);
    // Manual time counts the session's time alone, so the reported milliseconds are the image
    // call's.
    state.SetIterationTime(Seconds(t2 - t1));
  }
  net::Close(session, &error);
  raw.Close();
  const auto n = static_cast<double>(state.iterations());
  state.counters["session_ms"] = sessionSeconds / n * 1e3;
  state.counters["raw_send_ms"] = rawSeconds / n * 1e3;
  state.counters["ratio_to_raw_send"] = rawSeconds > 0 ? sessionSeconds / rawSeconds : 0;
  // Bytes processed count the whole message, head included, per iteration.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kPlaneMessage));
  std::filesystem::remove_all(root);
}

BENCHMARK(BM_PlaneThroughImageCall)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
