// A message and its answer through the manager service (session -> service
// -> server and back, all over real pipes) against a raw SEQPACKET
// ping-pong of the same bytes between two threads, measured in the same
// run; the ratio holds on a noisy machine. The server delivers each message
// on a thread of its own, so the start and end of one thread is measured
// beside them: on a loaded machine it alone costs many raw round trips.
// The design's own floor is measured too: the same two relays over raw
// SEQPACKET pairs (sender -> service -> server and back), the server
// starting one thread per message and waiting for its answer.
#include "platform/sync/event.h"
#include "platform/sysroot/sysroot.h"
#include "portmon/manager/manager_service.h"
#include "portmon/runtime/rtou.h"

#include <benchmark/benchmark.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::size_t kMessage = 256;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

void Echo(HANDLE server, HANDLE message, void*, const BYTE* payload, DWORD length) {
  RtouResponseMessage(server, message, payload, length);
  RtouCloseMessage(server, message);
}

// The raw round trip: one SEQPACKET socket pair, an echo thread.
struct RawPair {
  RawPair() {
    ::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, fds);
    echo = std::thread([this] {
      std::array<char, kMessage> buffer;
      for (;;) {
        const ssize_t n = ::recv(fds[1], buffer.data(), buffer.size(), 0);
        if (n <= 0) return;
        ::send(fds[1], buffer.data(), static_cast<std::size_t>(n), MSG_NOSIGNAL);
      }
    });
  }
  ~RawPair() {
    ::shutdown(fds[0], SHUT_RDWR);
    echo.join();
    ::close(fds[0]);
    ::close(fds[1]);
  }
  void RoundTrip(std::array<char, kMessage>& buffer) {
    ::send(fds[0], buffer.data(), buffer.size(), MSG_NOSIGNAL);
    benchmark::DoNotOptimize(::recv(fds[0], buffer.data(), buffer.size(), 0));
  }
  int fds[2];
  std::thread echo;
};

// The floor of the message path's shape: a relay thread (the service)
// forwards each message to a server thread, which starts a delivery thread,
// waits for its answer on an eventfd and sends it back the same way.
struct DesignFloor {
  DesignFloor() {
    ::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, toService);
    ::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, toServer);
    service = std::thread([this] {
      std::array<char, kMessage> buffer;
      for (;;) {
        const ssize_t n = ::recv(toService[1], buffer.data(), buffer.size(), 0);
        if (n <= 0) return;
        ::send(toServer[0], buffer.data(), static_cast<std::size_t>(n), MSG_NOSIGNAL);
        const ssize_t m = ::recv(toServer[0], buffer.data(), buffer.size(), 0);
        if (m <= 0) return;
        ::send(toService[1], buffer.data(), static_cast<std::size_t>(m), MSG_NOSIGNAL);
      }
    });
    server = std::thread([this] {
      std::array<char, kMessage> buffer;
      for (;;) {
        const ssize_t n = ::recv(toServer[1], buffer.data(), buffer.size(), 0);
        if (n <= 0) return;
        // Shared with the delivery thread, as the runtime's message record is.
        auto answered = std::make_shared<zk::Event>(zk::ResetMode::Manual);
        std::thread([answered] { answered->Set(); }).detach();
        answered->Wait();
        ::send(toServer[1], buffer.data(), static_cast<std::size_t>(n), MSG_NOSIGNAL);
      }
    });
  }
  ~DesignFloor() {
    ::shutdown(toService[0], SHUT_RDWR);
    service.join();
    ::shutdown(toServer[0], SHUT_RDWR);
    server.join();
    for (int fd : {toService[0], toService[1], toServer[0], toServer[1]}) ::close(fd);
  }
  void RoundTrip(std::array<char, kMessage>& buffer) {
    ::send(toService[0], buffer.data(), buffer.size(), MSG_NOSIGNAL);
    benchmark::DoNotOptimize(::recv(toService[0], buffer.data(), buffer.size(), 0));
  }
  int toService[2];
  int toServer[2];
  std::thread service;
  std::thread server;
};

void BM_SendThroughManager(benchmark::State& state) {
  const auto root = std::filesystem::temp_directory_path() / ("zk-manager-bench-" + std::to_string(::getpid()));
  zk::sysroot::UseRoot(root);
  zk::Event stop(zk::ResetMode::Manual);
  zk::Event ready(zk::ResetMode::Manual);
  zk::manager::ManagerService service;
  std::thread manager([&] { service.Run(stop.Handle(), [&] { ready.Set(); }); });
  ready.Wait();
  HANDLE server = RtouInitServerW(u"Bench");
  RtouSetMessageCallback(server, &Echo, nullptr);
  HANDLE session = RtouOpenSessionByAddrW(u"Bench", 1, nullptr, nullptr);
  RawPair raw;
  DesignFloor floor;
  std::array<char, kMessage> message{};
  std::array<char, kMessage> reply{};
  double managed = 0;
  double baseline = 0;
  double threadStart = 0;
  double shape = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    DWORD length = 0;
    if (!RtouSendMessage(session, message.data(), kMessage, reply.data(), kMessage, &length)) {
      state.SkipWithError("send failed");
      break;
    }
    const auto t1 = Clock::now();
    raw.RoundTrip(message);
    const auto t2 = Clock::now();
    std::thread([] {}).join();
    const auto t3 = Clock::now();
    floor.RoundTrip(message);
    const auto t4 = Clock::now();
    managed += Seconds(t1 - t0);
    baseline += Seconds(t2 - t1);
    threadStart += Seconds(t3 - t2);
    shape += Seconds(t4 - t3);
  }
  state.counters["ratio_to_raw_seqpacket"] = baseline > 0 ? managed / baseline : 0;
  state.counters["thread_start_to_raw_seqpacket"] = baseline > 0 ? threadStart / baseline : 0;
  state.counters["design_floor_to_raw_seqpacket"] = baseline > 0 ? shape / baseline : 0;
  state.counters["ratio_to_design_floor"] = shape > 0 ? managed / shape : 0;
  // The means behind the ratios, in microseconds.
  const double runs = static_cast<double>(state.iterations());
  if (runs > 0) {
    state.counters["message_us"] = managed / runs * 1e6;
    state.counters["raw_us"] = baseline / runs * 1e6;
    state.counters["thread_start_us"] = threadStart / runs * 1e6;
    state.counters["design_floor_us"] = shape / runs * 1e6;
  }
  RtouCloseSession(session);
  RtouCloseServer(server);
  stop.Set();
  manager.join();
  std::error_code error;
  std::filesystem::remove_all(root, error);
}
BENCHMARK(BM_SendThroughManager)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
