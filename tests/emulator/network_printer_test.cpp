// The emulator's network front over real sockets: what it answers to
// malformed and unknown requests, and a peer that never reads its replies.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "emulator/network_printer.h"
#include "platform/codec/big_endian.h"
#include "printeraccess/netlib/message.h"
#include "printeraccess/netlib/request_messages.h"

namespace zk::emu {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A bound for a broken test, not a delay.
constexpr int kRealLimitMs = 30'000;

Bytes Request(std::uint8_t cls, std::uint16_t code, std::size_t length, std::uint32_t requestId) {
  Bytes m(length, 0);
  net::WriteHeader(m, {cls, code, net::WordCountFor(length), 0, requestId});
  return m;
}

// Reads exactly `size` bytes, or nullopt when they do not come in time.
std::optional<Bytes> ReadExactly(const net::Socket& socket, std::size_t size) {
  Bytes bytes(size);
  std::size_t got = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kRealLimitMs);
  while (got < size) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd fd{socket.Fd(), POLLIN, 0};
    if (left.count() <= 0 || ::poll(&fd, 1, static_cast<int>(left.count())) <= 0) return std::nullopt;
    const ssize_t n = ::recv(socket.Fd(), bytes.data() + got, size - got, 0);
    if (n <= 0) return std::nullopt;
    got += static_cast<std::size_t>(n);
  }
  return bytes;
}

class NetworkPrinterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string problem;
    printer_ = NetworkPrinter::Start({}, problem);
    ASSERT_TRUE(printer_) << problem;
  }

  // A session past its connect reply.
  net::Socket OpenSession() {
    net::SocketErrorCode error = 0;
    net::Socket socket = net::Socket::Create(net::SocketKind::kStream, error);
    EXPECT_EQ(socket.Connect({printer_->Address(), printer_->TcpPort()}, kRealLimitMs), 0);
    EXPECT_TRUE(ReadExactly(socket, net::kConnectReplySize));
    return socket;
  }

  std::unique_ptr<NetworkPrinter> printer_;
};

struct RefusedRequest {
  const char* what;
  Bytes request;
  std::uint32_t sense;
};

TEST_F(NetworkPrinterTest, MalformedAndUnknownRequestsGetAnErrorReply) {
  const RefusedRequest cases[] = {
      // Shorter than its header: nothing past byte 7 may be read.
      {"8-byte setting values", Request(net::kPrinterRequest, net::kRequestSettingValues, 8, 0), kSenseInvalidField},
      {"unknown code", Request(net::kPrinterRequest, 0x77, 16, 0x1234), kSenseInvalidCommand},
      {"unknown session code", Request(net::kSessionRequest, 0x99, 16, 0x5678), kSenseInvalidCommand},
      {"unknown class", Request(0x42, 1, 20, 0x9ABC), kSenseInvalidCommand},
  };
  for (const bool datagram : {false, true}) {
    for (const RefusedRequest& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (datagram ? " as a datagram" : " in a session"));
      net::SocketErrorCode error = 0;
      net::Socket socket;
      if (datagram) {
        socket = net::Socket::Create(net::SocketKind::kDatagram, error);
        ASSERT_EQ(socket.SendTo(c.request, {printer_->Address(), printer_->UdpPort()}), 0);
      } else {
        socket = OpenSession();
        ASSERT_EQ(socket.SendAll(c.request), 0);
      }
      const auto reply = ReadExactly(socket, net::kHeaderSize);
      ASSERT_TRUE(reply);
      const auto header = net::ReadHeader(*reply);
      EXPECT_EQ(header.messageClass, net::kPrinterReply);
      EXPECT_EQ(header.code, net::kReplyError);
      EXPECT_EQ(header.errorWord, c.sense);
      EXPECT_EQ(header.requestId, net::ReadHeader(c.request).requestId);
    }
  }
}

TEST_F(NetworkPrinterTest, AReplySentToThePrinterIsNotAnswered) {
  // Two printers answering each other's replies would never stop.
  net::Socket socket = OpenSession();
  ASSERT_EQ(socket.SendAll(Request(net::kPrinterReply, net::kReplyError, 16, 1)), 0);
  ASSERT_EQ(socket.SendAll(Request(net::kSessionReply, net::kIdentityReply, 16, 2)), 0);
  ASSERT_EQ(socket.SendAll(Request(net::kSessionRequest, net::kWhoAreYou, 16, 3)), 0);
  const auto reply = ReadExactly(socket, net::kIdentityReplySize);
  ASSERT_TRUE(reply);
  EXPECT_EQ(net::ReadHeader(*reply).code, net::kIdentityReply);
  EXPECT_EQ(net::ReadHeader(*reply).requestId, 3u);
}

std::size_t MessagesTaken(const NetworkPrinter& printer) {
  std::size_t in = 0;
  for (const LogEntry& e : printer.Log().Entries()) in += e.direction == LogEntry::Direction::kIn ? 1 : 0;
  return in;
}

TEST_F(NetworkPrinterTest, APeerThatNeverReadsHoldsUpNoOneElse) {
  // Fill the printer's way back to a peer that never reads (and keeps little
  // room for what arrives): who-are-you requests, 16 bytes each, each
  // answered with 72.
  Bytes request;
  for (int i = 0; i < 256; ++i) {
    const Bytes one = Request(net::kSessionRequest, net::kWhoAreYou, 16, 0);
    request.insert(request.end(), one.begin(), one.end());
  }
  net::SocketErrorCode error = 0;
  net::Socket stuck = net::Socket::Create(net::SocketKind::kStream, error);
  const int small = 4096;
  ASSERT_EQ(::setsockopt(stuck.Fd(), SOL_SOCKET, SO_RCVBUF, &small, sizeof small), 0);
  ASSERT_EQ(stuck.Connect({printer_->Address(), printer_->TcpPort()}, kRealLimitMs), 0);
  ASSERT_TRUE(ReadExactly(stuck, net::kConnectReplySize));
  // Send until the printer takes no more requests for a while: it has
  // stopped reading this peer (or is stuck writing to it).
  std::size_t sent = 0;
  std::size_t taken = 0;
  int quiet = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kRealLimitMs);
  while (quiet < 10) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the printer kept taking requests";
    const std::size_t at = sent % request.size();
    const ssize_t n = ::send(stuck.Fd(), request.data() + at, request.size() - at, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      sent += static_cast<std::size_t>(n);
      continue;
    }
    ASSERT_TRUE(errno == EAGAIN || errno == EWOULDBLOCK) << errno;
    pollfd fd{stuck.Fd(), POLLOUT, 0};
    if (::poll(&fd, 1, 50) != 0) continue;
    const std::size_t now = MessagesTaken(*printer_);
    quiet = now == taken ? quiet + 1 : 0;
    taken = now;
  }
  ASSERT_GT(taken * net::kIdentityReplySize, std::size_t{small});

  // Another session, a datagram and the search are all still answered.
  net::Socket other = OpenSession();
  ASSERT_EQ(other.SendAll(Request(net::kSessionRequest, net::kWhoAreYou, 16, 7)), 0);
  EXPECT_TRUE(ReadExactly(other, net::kIdentityReplySize));
  net::Socket datagram = net::Socket::Create(net::SocketKind::kDatagram, error);
  ASSERT_EQ(datagram.SendTo(Request(net::kSessionRequest, net::kWhoAreYou, 16, 8), {printer_->Address(),
                                                                                      printer_->UdpPort()}),
            0);
  EXPECT_TRUE(ReadExactly(datagram, net::kIdentityReplySize));
  net::Socket search = net::Socket::Create(net::SocketKind::kDatagram, error);
  ASSERT_EQ(search.AllowBroadcast(), 0);
  ASSERT_EQ(search.SendTo(Request(net::kSessionRequest, net::kWhoAreYou, 16, net::kSearchRequestId),
                          {{127, 255, 255, 255}, printer_->UdpPort()}),
            0);
  EXPECT_TRUE(ReadExactly(search, net::kIdentityReplySize));

  // The stuck peer, reading at last, finds its replies in order.
  const auto first = ReadExactly(stuck, net::kHeaderSize);
  ASSERT_TRUE(first);
  EXPECT_EQ(net::ReadHeader(*first).code, net::kIdentityReply);
}

}  // namespace
}  // namespace zk::emu
