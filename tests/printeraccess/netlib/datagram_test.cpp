// Datagram exchanges against the emulated printer: the bound local port and
// its retry rule, replies by kind, datagrams from others, oversized replies.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "platform/clock/fake_clock.h"
#include "printeraccess/common/result_code.h"
#include "printeraccess/netlib/reply.h"
#include "printeraccess/netlib/session.h"
#include "tests/emulator/zkemu_process.h"
#include "tests/printeraccess/netlib/emulator_fixture.h"

namespace zk::net {
namespace {

using Bytes = std::vector<std::uint8_t>;
using emu::Fault;
using emu::FaultAction;
using emu::FaultTrigger;

// Matches every who-are-you session request. Faults built on it replace the emulator's reply to
// that message.
constexpr FaultTrigger kOnWhoAreYou{FaultTrigger::On::kMessage, kSessionRequest, kWhoAreYou};

// Builds a header-only request. The request id goes in the last header field, and the printer
// echoes it back (0x1234 in the identity test).
Bytes WhoAreYou(std::uint32_t requestId) {
  Bytes m(kHeaderSize, 0);
  WriteHeader(m, {kSessionRequest, kWhoAreYou, WordCountFor(kHeaderSize), 0, requestId});
  return m;
}

// Builds a reply of exactly length bytes with a fixed request id of 0x55, placing the body right
// after the header. The body must fit in length minus kHeaderSize, since the copy writes past the
// header with no check.
Bytes Reply(std::uint8_t cls, std::uint16_t code, std::size_t length, std::uint32_t errorWord, Bytes body = {}) {
  Bytes m(length, 0);
  WriteHeader(m, {cls, code, WordCountFor(length), errorWord, 0x55});
  std::copy(body.begin(), body.end(), m.begin() + kHeaderSize);
  return m;
}

class DatagramTest : public test::EmulatorTest {
 protected:
  // Uses EXPECT rather than ASSERT so a failed connect yields nullptr. Each caller then stops on
  // its own ASSERT_NE.
  PrinterConnection* OpenDatagram() {
    std::array<std::uint8_t, kPrinterRecordSize> record{};
    PrinterConnection* connection = nullptr;
    EXPECT_EQ(Connect(&connection, kModeDatagram, &error_, Address(), record.data(), 0), kNetSuccess);
    EXPECT_EQ(record, (std::array<std::uint8_t, kPrinterRecordSize>{}));  // not written in this mode
    return connection;
  }

  // These are the output slots of CheckReply. The replies test resets kind and length to -1 and
  // the error word to 0 before each case, so a value CheckReply left unwritten shows as that
  // default.
  std::int32_t error_ = 0;
  std::array<std::uint8_t, kMaxReplyBody> body_{};
  std::int32_t errorWord_ = 0, kind_ = -1, length_ = -1;
  std::uint32_t requestId_ = 0;
};

TEST_F(DatagramTest, IdentityExchange) {
  emu::PrinterOptions options;
  options.identity.name = "UDP-ONE";
  StartPrinter(options);
  PrinterConnection* connection = OpenDatagram();
  ASSERT_NE(connection, nullptr);
  ASSERT_EQ(SendPrinterMessage(*connection, error_, WhoAreYou(0x1234)), kNetSuccess);
  ASSERT_EQ(CheckReply(connection, &errorWord_, &requestId_, &kind_, body_.data(), &length_, 30'000), kNetSuccess);
  EXPECT_EQ(kind_, static_cast<std::int32_t>(ReplyKind::kIdentity));
  EXPECT_EQ(length_, static_cast<std::int32_t>(kPrinterRecordSize));
  EXPECT_EQ(requestId_, 0x1234u);
  EXPECT_EQ(PrinterRecord::FromBytes(body_).Name(), "UDP-ONE");
  EXPECT_EQ(Close(connection, &error_), kNetSuccess);
}

// The second Fault field is i + 1, matching each case's place in the loop below, so every exchange
// meets its own reply. A 16-byte error reply yields a printer error with kind 0 and length 0. At
// 20 bytes the same reply is malformed, yet its error word still comes out.
TEST_F(DatagramTest, RepliesOfEveryKindAndResult) {
  struct Case {
    const char* what;
    Bytes reply;
    NetResult result;
    std::int32_t kind, length;
    std::int32_t errorWord;
  };
  const Case cases[] = {
      {"error reply", Reply(kPrinterReply, kReplyError, 16, 0x062800), kNetPrinterError, 0, 0, 0x062800},
      {"error reply, 20 bytes", Reply(kPrinterReply, kReplyError, 20, 0x062800), kNetMalformedReply, -1, -1, 0x062800},
      {"status reply", Reply(kPrinterReply, kReplyStatus, 20, 0, {1, 2, 1, 0}), kNetSuccess, 3, 4, 0},
      {"queue status", Reply(kSessionReply, kQueueStatusReply, 20, 0), kNetSuccess, 6, 4, 0},
      {"tracks", Reply(kPrinterReply, kReplyDeviceCommand, 24, 0, {8, 0, 2, kTrack1SixBit, 1, 0x21, kTrack3Bcd, 1}),
       kNetSuccess, 5, 8, 0},
      {"a request", Reply(kPrinterRequest, 6, 20, 0), kNetMalformedReply, -1, -1, 0},
      {"10 bytes", Bytes(10, kSessionReply), kNetMalformedReply, -1, -1, 0},
  };
  emu::PrinterOptions options;
  for (std::uint32_t i = 0; i < std::size(cases); ++i) {
    options.faults.push_back(Fault{kOnWhoAreYou, i + 1, FaultAction::kReplaceReply, 0, cases[i].reply});
  }
  StartPrinter(options);
  PrinterConnection* connection = OpenDatagram();
  ASSERT_NE(connection, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kind_ = length_ = -1;
    errorWord_ = 0;
    ASSERT_EQ(SendPrinterMessage(*connection, error_, WhoAreYou(1)), kNetSuccess);
    EXPECT_EQ(CheckReply(connection, &errorWord_, &requestId_, &kind_, body_.data(), &length_, 30'000), c.result);
    EXPECT_EQ(kind_, c.kind);
    EXPECT_EQ(length_, c.length);
    EXPECT_EQ(errorWord_, c.errorWord);
  }
  EXPECT_EQ(Close(connection, &error_), kNetSuccess);
}

TEST_F(DatagramTest, DatagramFromAThirdAddressIsIgnored) {
  StartPrinter();
  PrinterConnection* connection = OpenDatagram();
  ASSERT_NE(connection, nullptr);
  SocketErrorCode socketError = 0;
  Socket stranger = Socket::Create(SocketKind::kDatagram, socketError);
  ASSERT_EQ(stranger.Bind({{127, 0, 0, 3}, 0}), 0);
  const Bytes fake = Reply(kSessionReply, kJobGoAhead, 16, 0);
  const Ipv4Endpoint ours{{127, 0, 0, 1}, CurrentNetSettings().localUdpPort};
  ASSERT_EQ(stranger.SendTo(fake, ours), 0);
  // Only the stranger's datagram is there: it is dropped and nothing is left.
  EXPECT_EQ(CheckReply(connection, &errorWord_, &requestId_, &kind_, body_.data(), &length_, 0), kNetTimeout);
  ASSERT_EQ(stranger.SendTo(fake, ours), 0);
  ASSERT_EQ(SendPrinterMessage(*connection, error_, WhoAreYou(9)), kNetSuccess);
  ASSERT_EQ(CheckReply(connection, &errorWord_, &requestId_, &kind_, body_.data(), &length_, 30'000), kNetSuccess);
  EXPECT_EQ(kind_, static_cast<std::int32_t>(ReplyKind::kIdentity));
  EXPECT_EQ(requestId_, 9u);
  EXPECT_EQ(Close(connection, &error_), kNetSuccess);
}

// The 600-byte reply exceeds the receive buffer. The socket's own WSAEMSGSIZE comes back through
// the error word beside kNetSocketError.
TEST_F(DatagramTest, DatagramLargerThanTheBufferIsSocketErrorMessageSize) {
  emu::PrinterOptions options;
  options.faults.push_back(Fault{kOnWhoAreYou, 1, FaultAction::kReplaceReply, 0,
                                 Reply(kSessionReply, kQueueStatusReply, 600, 0)});
  StartPrinter(options);
  PrinterConnection* connection = OpenDatagram();
  ASSERT_NE(connection, nullptr);
  ASSERT_EQ(SendPrinterMessage(*connection, error_, WhoAreYou(1)), kNetSuccess);
  EXPECT_EQ(CheckReply(connection, &errorWord_, &requestId_, &kind_, body_.data(), &length_, 30'000), kNetSocketError);
  EXPECT_EQ(errorWord_, WSAEMSGSIZE);
  EXPECT_EQ(Close(connection, &error_), kNetSuccess);
}

// Print-job, go-ahead and keep-alive calls return kNetWrongConnection without harming the datagram
// connection, which still closes normally.
TEST_F(DatagramTest, TcpOnlyCallsAreRefusedOnADatagramConnection) {
  StartPrinter();
  PrinterConnection* connection = OpenDatagram();
  ASSERT_NE(connection, nullptr);
  int reserved = 0;
  EXPECT_EQ(SendPrintJob(connection, &error_, u"u", u"d"), kNetWrongConnection);
  EXPECT_EQ(CheckGoAhead(connection, &error_, &reserved), kNetWrongConnection);
  EXPECT_EQ(KeepAlive(connection, &error_), kNetWrongConnection);
  EXPECT_EQ(Close(connection, &error_), kNetSuccess);
}

// A second emulator holds the configured local UDP port. Connect must fail with WSAEADDRINUSE and
// set connection to nullptr; it is preset to a non-null value so the overwrite is visible. The
// retry pauses advance the fake clock by exactly kBindRetries times kBindRetryPauseMs, so no real
// time passes. Once the holder exits, the same settings connect.
TEST_F(DatagramTest, LocalPortHeldByAnotherProcessFailsAfterTenRetries) {
  auto holder = test::ZkemuProcess::Start({});
  ASSERT_TRUE(holder);
  StartPrinter();
  NetSettings settings = CurrentNetSettings();
  settings.localUdpPort = holder->UdpPort();  // zkemu holds it on 127.0.0.1
  ASSERT_TRUE(SetNetSettings(settings));
  FakeClock clock;
  const ScopedClock useClock(clock);
  std::array<std::uint8_t, kPrinterRecordSize> record{};
  PrinterConnection* connection = reinterpret_cast<PrinterConnection*>(&record);
  EXPECT_EQ(Connect(&connection, kModeDatagram, &error_, Address(), record.data(), 0), kNetSocketError);
  EXPECT_EQ(error_, WSAEADDRINUSE);
  EXPECT_EQ(connection, nullptr);
  EXPECT_EQ(clock.TickMs() - FakeClock::kDefaultStartTick, std::uint64_t{kBindRetries} * kBindRetryPauseMs);
  // Once the holder is gone the port is free again.
  EXPECT_EQ(holder->Terminate(), 0);
  ASSERT_EQ(Connect(&connection, kModeDatagram, &error_, Address(), record.data(), 0), kNetSuccess);
  EXPECT_EQ(Close(connection, &error_), kNetSuccess);
}

}  // namespace
}  // namespace zk::net
