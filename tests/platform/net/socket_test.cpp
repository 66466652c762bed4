// The socket stand-in over loopback: error numbers, whole sends without
// SIGPIPE, waits on the process clock, datagram truncation.
#include <gtest/gtest.h>

#include <cerrno>
#include <thread>
#include <vector>

#include "platform/clock/fake_clock.h"
#include "platform/net/socket.h"
#include "platform/net/socket_library.h"

namespace zk::net {
namespace {

constexpr std::array<std::uint8_t, 4> kLoopback{127, 0, 0, 1};

TEST(WinsockErrorsTest, ErrnoMapsToSocketErrorNumbers) {
  // Each errno maps to a fixed socket error number. EPIPE shares ECONNRESET's number, so a write
  // to a closed peer reads as a reset. An unlisted errno such as EDOM becomes WSAEINVAL, and zero
  // stays zero.
  const std::pair<int, SocketErrorCode> cases[] = {
      {0, 0},
      {EADDRNOTAVAIL, 10049},
      {ENETDOWN, 10050},
      {ENETUNREACH, 10051},
      {ECONNRESET, 10054},
      {EPIPE, 10054},
      {ETIMEDOUT, 10060},
      {ECONNREFUSED, 10061},
      {EHOSTDOWN, 10064},
      {EHOSTUNREACH, 10065},
      {EMSGSIZE, 10040},
      {EADDRINUSE, 10048},
      {EAGAIN, 10035},
      {ENOTSOCK, 10038},
      {EDOM, WSAEINVAL},
  };
  for (const auto& [error, expected] : cases) EXPECT_EQ(WsaErrorFromErrno(error), expected) << error;
}

TEST(SocketLibraryTest, StartsAreCountedAndOldVersionsRefused) {
  // The test compares against the count at entry, because other starts may already be outstanding.
  const unsigned before = SocketLibraryStarts();
  // A refused version must not count as a start.
  EXPECT_EQ(StartSocketLibrary(0x0101), WSAVERNOTSUPPORTED);
  {
    // Leaving this scope ends the start and brings the count back down.
    SocketLibraryStart start;
    EXPECT_EQ(start.Start(), kWsaOk);
    EXPECT_EQ(SocketLibraryStarts(), before + 1);
  }
  EXPECT_EQ(SocketLibraryStarts(), before);
}

struct Pair {
  Socket client, server;
};

// Builds a connected loopback stream pair. The listener binds port 0 to get a free port and reads
// that port back. The client connects with a 30000 ms limit, and the accepted socket becomes the
// server end.
Pair ConnectedPair() {
  SocketErrorCode error = 0;
  Socket listener = Socket::Create(SocketKind::kStream, error);
  EXPECT_EQ(listener.Bind({kLoopback, 0}), 0);
  EXPECT_EQ(listener.Listen(1), 0);
  Ipv4Endpoint where;
  EXPECT_EQ(listener.LocalEndpoint(where), 0);
  Pair pair;
  pair.client = Socket::Create(SocketKind::kStream, error);
  EXPECT_EQ(pair.client.Connect(where, 30'000), 0);
  // Waiting for readability first ensures Accept has a queued connection to take.
  EXPECT_EQ(listener.WaitReadable(std::nullopt, error), Socket::Wait::kReady);
  pair.server = listener.Accept(error);
  EXPECT_TRUE(pair.server.Valid());
  return pair;
}

TEST(SocketTest, ConnectToAClosedPortIsRefused) {
  SocketErrorCode error = 0;
  Socket probe = Socket::Create(SocketKind::kStream, error);
  // Binding port 0 and then closing yields a port on which nobody listens.
  ASSERT_EQ(probe.Bind({kLoopback, 0}), 0);
  Ipv4Endpoint unused;
  ASSERT_EQ(probe.LocalEndpoint(unused), 0);
  probe.Close();  // bound once, nobody listens now
  Socket client = Socket::Create(SocketKind::kStream, error);
  EXPECT_EQ(client.Connect(unused, 30'000), WSAECONNREFUSED);
}

TEST(SocketTest, LargeSendArrivesWholeAndSendToAClosedPeerFailsWithoutSignal) {
  Pair pair = ConnectedPair();
  // 3 MiB needs many partial sends, so SendAll must keep sending while the reader drains the other
  // end.
  std::vector<std::uint8_t> big(3 * 1024 * 1024);
  // Multiplying by 7 and truncating to a byte makes a shifting pattern, so a dropped or misordered
  // chunk changes the bytes compared.
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<std::uint8_t>(i * 7);
  std::vector<std::uint8_t> got;
  // The reader runs concurrently so the sender is not stuck on a full buffer. Any failure other
  // than would-block ends it early, leaving got short and the comparison failing.
  std::thread reader([&] {
    std::vector<std::uint8_t> chunk(65536);
    SocketErrorCode error = 0;
    while (got.size() < big.size()) {
      if (pair.server.WaitReadable(std::nullopt, error) != Socket::Wait::kReady) return;
      const long n = pair.server.ReceiveSome(chunk, error);
      if (n <= 0 && error != WSAEWOULDBLOCK) return;
      if (n > 0) got.insert(got.end(), chunk.begin(), chunk.begin() + n);
    }
  });
  EXPECT_EQ(pair.client.SendAll(big), 0);
  reader.join();
  EXPECT_EQ(got, big);

  pair.server.Close();
  SocketErrorCode last = 0;
  // Sends just after the peer closes may still be accepted into the buffer. Up to ten tries give
  // the reset time to show.
  for (int i = 0; i < 10 && last == 0; ++i) last = pair.client.SendAll(std::vector<std::uint8_t>(16, 1));
  EXPECT_EQ(last, WSAECONNRESET);  // and no SIGPIPE ended the test
}

TEST(SocketTest, WaitsFollowTheProcessClock) {
  Pair pair = ConnectedPair();
  FakeClock clock;
  // With waits expiring at once, the 60000 ms wait returns immediately and advances the fake clock
  // to its deadline, which the next check reads.
  clock.ExpireWaitsAtOnce(true);
  const ScopedClock useClock(clock);
  SocketErrorCode error = 0;
  EXPECT_EQ(pair.client.WaitReadable(clock.TickMs() + 60'000, error), Socket::Wait::kTimedOut);
  EXPECT_EQ(clock.TickMs(), FakeClock::kDefaultStartTick + 60'000);
  std::array<std::uint8_t, 4> nothing{};
  // Nothing was sent, so the receive returns -1 and reports would-block.
  EXPECT_EQ(pair.client.ReceiveSome(nothing, error), -1);
  EXPECT_EQ(error, WSAEWOULDBLOCK);
}

TEST(SocketTest, OversizedDatagramIsReportedTruncatedWithItsSender) {
  SocketErrorCode error = 0;
  Socket receiver = Socket::Create(SocketKind::kDatagram, error);
  ASSERT_EQ(receiver.Bind({kLoopback, 0}), 0);
  Ipv4Endpoint where;
  ASSERT_EQ(receiver.LocalEndpoint(where), 0);
  Socket sender = Socket::Create(SocketKind::kDatagram, error);
  ASSERT_EQ(sender.Bind({{127, 0, 0, 2}, 0}), 0);
  Ipv4Endpoint from;
  ASSERT_EQ(sender.LocalEndpoint(from), 0);
  ASSERT_EQ(sender.SendTo(std::vector<std::uint8_t>(600, 9), where), 0);
  ASSERT_EQ(sender.SendTo(std::vector<std::uint8_t>(100, 8), where), 0);
  std::array<std::uint8_t, 512> buffer{};
  Ipv4Endpoint source;
  bool truncated = false;
  // The 600-byte datagram fills the 512-byte buffer and sets truncated. Its remaining 88 bytes are
  // dropped, so the next receive returns the 100-byte datagram whole.
  EXPECT_EQ(receiver.ReceiveDatagram(buffer, source, truncated, error), 512);
  EXPECT_TRUE(truncated);
  EXPECT_EQ(source, from);
  EXPECT_EQ(receiver.ReceiveDatagram(buffer, source, truncated, error), 100);
  EXPECT_FALSE(truncated);
}

}  // namespace
}  // namespace zk::net
