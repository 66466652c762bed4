// TCP sessions against the emulated printer: opening, refusing, malformed and
// split connect replies, the job announcement with its go-ahead poll, reply
// framing on the stream, and a printer that goes away.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/clock/fake_clock.h"
#include "platform/net/socket_library.h"
#include "printeraccess/common/result_code.h"
#include "printeraccess/netlib/reply.h"
#include "printeraccess/netlib/session.h"
#include "tests/printeraccess/netlib/emulator_fixture.h"

namespace zk::net {
namespace {

using emu::Fault;
using emu::FaultAction;
using emu::FaultTrigger;
using Record = std::array<std::uint8_t, kPrinterRecordSize>;

constexpr FaultTrigger kOnConnect{FaultTrigger::On::kSessionOpen, 0, 0};
constexpr FaultTrigger kOnAnnouncement{FaultTrigger::On::kMessage, kSessionRequest, kPrintJobAnnouncement};
constexpr FaultTrigger kOnKeepAlive{FaultTrigger::On::kMessage, kSessionRequest, kKeepAlive};

class SessionTest : public test::EmulatorTest {
 protected:
  // Opens a session; the handle stays with the test.
  NetResult Open(PrinterConnection*& connection, Record& record) {
    // The handle is preset to a non-null value that no connect could return, so that tests
    // expecting nullptr after a refused or failed connect catch a Connect that leaves the caller's
    // pointer untouched.
    connection = reinterpret_cast<PrinterConnection*>(this);  // must be overwritten
    // Connect fills the caller's record from the printer's reply, and the handle goes back through
    // the pointer, which is why it is taken by reference.
    return Connect(&connection, kModeSession, &error_, Address(), record.data(), 2000);
  }
  // A failed open is only an EXPECT here, so the result may be nullptr; every caller asserts on it
  // before use.
  PrinterConnection* OpenAccepted() {
    Record record{};
    PrinterConnection* connection = nullptr;
    EXPECT_EQ(Open(connection, record), kNetSuccess);
    return connection;
  }
  void CloseIt(PrinterConnection* connection) { EXPECT_EQ(Close(connection, &error_), kNetSuccess); }

  std::int32_t error_ = 0;
};

// A live session holds exactly one socket library start, taken by Connect and given back by Close,
// so the count returns to its earlier value.
TEST_F(SessionTest, AcceptedSessionFillsTheRecordAndHoldsOneLibraryStart) {
  emu::PrinterOptions options;
  options.identity.name = "CARDS-1";
  StartPrinter(options);
  const unsigned startsBefore = SocketLibraryStarts();
  Record record{};
  PrinterConnection* connection = nullptr;
  ASSERT_EQ(Open(connection, record), kNetSuccess);
  ASSERT_NE(connection, nullptr);
  EXPECT_EQ(PrinterRecord(record).Name(), "CARDS-1");
  EXPECT_EQ(PrinterRecord(record).Address(), printer_->Address());
  EXPECT_EQ(SocketLibraryStarts(), startsBefore + 1);
  CloseIt(connection);
  EXPECT_EQ(SocketLibraryStarts(), startsBefore);
}

// A refusal still carries the printer's record, unlike a malformed reply. No start is left behind,
// so the refusing path gives back what Connect took.
TEST_F(SessionTest, RefusedSessionReturnsOneFillsTheRecordAndLeavesNoHandle) {
  emu::PrinterOptions options;
  options.acceptSessions = false;
  options.identity.name = "BUSY";
  StartPrinter(options);
  const unsigned startsBefore = SocketLibraryStarts();
  Record record{};
  PrinterConnection* connection = nullptr;
  EXPECT_EQ(Open(connection, record), kNetSessionRefused);
  EXPECT_EQ(connection, nullptr);
  EXPECT_EQ(PrinterRecord(record).Name(), "BUSY");
  EXPECT_EQ(SocketLibraryStarts(), startsBefore);
}

TEST_F(SessionTest, MalformedConnectReplyGivesMinusSixAndNoHandle) {
  struct Case {
    const char* what;
    FaultAction action;
    std::uint32_t value;
  };
  const Case cases[] = {
      {"71 bytes", FaultAction::kReplyLength, 71},
      {"73 bytes", FaultAction::kReplyLength, 73},
      {"class 0xF1", FaultAction::kReplyClass, 0xF1},
  };
  emu::PrinterOptions options;
  // Fault i+1 fires on the (i+1)-th session opening. Because the loop below opens one session per
  // case in the same order, each Open meets exactly its own case's fault.
  for (std::uint32_t i = 0; i < std::size(cases); ++i) {
    options.faults.push_back(Fault{kOnConnect, i + 1, cases[i].action, cases[i].value, {}});
  }
  StartPrinter(options);
  const unsigned startsBefore = SocketLibraryStarts();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Record record{};
    PrinterConnection* connection = nullptr;
    EXPECT_EQ(Open(connection, record), kNetMalformedReply);
    EXPECT_EQ(connection, nullptr);
    // On a malformed reply the record stays all zeros, so Connect writes it only after the reply
    // has passed its checks.
    EXPECT_EQ(record, Record{});
    // Each malformed reply must leave the start count unchanged, so every failure path releases
    // the library.
    EXPECT_EQ(SocketLibraryStarts(), startsBefore);
  }
  // The printer still serves the next session normally.
  CloseIt(OpenAccepted());
}

TEST_F(SessionTest, ConnectReplyInThreePiecesIsReadWhole) {
  emu::PrinterOptions options;
  options.faults.push_back(Fault{kOnConnect, 1, FaultAction::kSplit, 3, {}});
  StartPrinter(options);
  PrinterConnection* connection = OpenAccepted();
  ASSERT_NE(connection, nullptr);
  // The printer's first write is the connect reply. Waiting for it makes the log complete before
  // its note is read.
  ASSERT_TRUE(AwaitWrites(1));
  const auto log = printer_->Log().Entries();
  EXPECT_EQ(log.front().note, "session accepted, split 3");
  CloseIt(connection);
}

TEST_F(SessionTest, SilentOrClosingPrinterEndsTheConnectWithTimeoutOrClosed) {
  emu::PrinterOptions options;
  // The silent printer takes the first connection without answering. The second connection is
  // closed by the printer and returns kNetConnectionClosed without any time passing.
  options.faults.push_back(Fault{kOnConnect, 1, FaultAction::kSilence, 0, {}});
  options.faults.push_back(Fault{kOnConnect, 2, FaultAction::kClose, 0, {}});
  StartPrinter(options);
  FakeClock clock;
  const ScopedClock useClock(clock);
  // The 30-second wait for the connect reply passes on the fake clock once
  // the printer has taken the connection and the library waits.
  // Whichever wait is parked then (the connect's, already ready, or the
  // reply's), time moves on until the call has returned.
  std::atomic<bool> returned{false};
  // The time keeper starts only after the printer's first write. It then advances by a full reply
  // timeout whenever the library blocks on the fake clock, so one step ends the wait.
  std::thread timeKeeper([&] {
    if (!AwaitWrites(1)) return;
    // The loop repeats until Open returns, because the first blocked wait may belong to the
    // connect rather than the reply wait.
    while (!returned) {
      if (clock.AwaitBlockedWaits(1, std::chrono::milliseconds(200))) clock.Advance(kConnectReplyTimeoutMs);
    }
  });
  Record record{};
  PrinterConnection* connection = nullptr;
  EXPECT_EQ(Open(connection, record), kNetTimeout);
  returned = true;
  timeKeeper.join();
  EXPECT_EQ(connection, nullptr);
  EXPECT_EQ(Open(connection, record), kNetConnectionClosed);
  EXPECT_EQ(connection, nullptr);
}

TEST_F(SessionTest, GoAheadAfterTwoWaitsWithTwoKeepAlives) {
  emu::PrinterOptions options;
  options.goAheadWaits = 2;
  StartPrinter(options);
  PrinterConnection* connection = OpenAccepted();
  ASSERT_NE(connection, nullptr);
  int reserved = 0;
  // With nothing announced and nothing received, CheckGoAhead returns 0 and does not block.
  EXPECT_EQ(CheckGoAhead(connection, &error_, &reserved), 0);  // nothing announced, nothing there
  ASSERT_EQ(SendPrintJob(connection, &error_, u"alice", u"member card"), kNetSuccess);
  std::size_t writes = 1;  // the connect reply
  for (const NetResult expected : {kNetWait, kNetWait, kNetGo}) {
    // Each expected answer is awaited as a printer write before it is checked. Otherwise
    // CheckGoAhead could run first, find nothing and return 0.
    ASSERT_TRUE(AwaitWrites(++writes));
    ASSERT_EQ(CheckGoAhead(connection, &error_, &reserved), expected);
    if (expected == kNetWait) {
      // A keep-alive follows each wait, and the sequence wait, wait, go draws exactly two
      // keep-alives, as checked below.
      ASSERT_EQ(KeepAlive(connection, &error_), kNetSuccess);
    }
  }
  EXPECT_EQ(printer_->KeepAlives(), 2u);
  EXPECT_EQ(printer_->JobsAccepted(), 1u);  // the job authorisation matched
  CloseIt(connection);
}

TEST_F(SessionTest, NoSessionOnlyOnceEveryClientClosedAndThenTheLastReplyIsLogged) {
  StartPrinter();
  PrinterConnection* first = OpenAccepted();
  PrinterConnection* second = OpenAccepted();
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  // A zero timeout only samples the state. While either client is open, the printer still reports
  // a session.
  EXPECT_FALSE(printer_->WaitUntilNoSession(std::chrono::milliseconds(0)));
  ASSERT_EQ(SendPrintJob(second, &error_, u"u", u"d"), kNetSuccess);
  std::array<std::uint8_t, kMaxReplyBody> body{};
  std::int32_t errorWord = 0, kind = -1, length = -1;
  std::uint32_t requestId = 0;
  // The answer has reached the client (a bound for a broken test, not a delay).
  ASSERT_EQ(CheckReply(second, &errorWord, &requestId, &kind, body.data(), &length, 30000), kNetSuccess);
  CloseIt(first);
  EXPECT_FALSE(printer_->WaitUntilNoSession(std::chrono::milliseconds(0)));  // the second is still open
  CloseIt(second);
  ASSERT_TRUE(printer_->WaitUntilNoSession());
  // Every reply the clients were sent is in the log by now, the last one too.
  const auto log = printer_->Log().Entries();
  // The log holds four entries: two connect replies out, the announcement in, and its answer out,
  // in that order.
  ASSERT_EQ(log.size(), 4u);  // two connect replies, the announcement and its answer
  EXPECT_EQ(log[2].code, kPrintJobAnnouncement);
  EXPECT_EQ(log[3].direction, emu::LogEntry::Direction::kOut);
}

// The printer sees the user name cut to 16 characters and the document name to 32. For example,
// the 20-character user becomes "abcdefghijklmnop". Names of exactly 16 and 32 characters pass
// unchanged, and a short document name is never padded.
TEST_F(SessionTest, AnnouncedNamesReachThePrinterCut) {
  StartPrinter();
  struct Case {
    std::u16string user, document, userSeen, documentSeen;
  };
  const std::u16string twenty = u"abcdefghijklmnopqrst";
  const std::u16string forty = twenty + u"ABCDEFGHIJKLMNOPQRST";
  const Case cases[] = {
      {u"bob", u"doc", u"bob", u"doc"},
      {twenty.substr(0, 16), forty.substr(0, 32), twenty.substr(0, 16), forty.substr(0, 32)},
      {twenty, forty, twenty.substr(0, 16), forty.substr(0, 32)},
      {forty, twenty, forty.substr(0, 16), twenty},
  };
  for (const Case& c : cases) {
    PrinterConnection* connection = OpenAccepted();
    ASSERT_NE(connection, nullptr);
    const std::size_t writes = printer_->Log().Entries().size();
    ASSERT_EQ(SendPrintJob(connection, &error_, c.user.c_str(), c.document.c_str()), kNetSuccess);
    // The check waits for two more log entries, the announcement in and its answer out, before
    // LastAnnouncement is read.
    ASSERT_TRUE(printer_->Log().WaitUntil([&](const auto& e) { return e.size() >= writes + 2; }));
    const auto seen = printer_->LastAnnouncement();
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->userName, c.userSeen);
    EXPECT_EQ(seen->documentName, c.documentSeen);
    CloseIt(connection);
  }
}

TEST_F(SessionTest, TwoRepliesInOneWriteComeBackInOrder) {
  emu::PrinterOptions options;
  options.goAheadWaits = 1;
  // The announcement's answer is held back and sent in the same write as the keep-alive's answer,
  // so one write carries two header-only replies.
  options.faults.push_back(Fault{kOnAnnouncement, 1, FaultAction::kJoinWithNext, 0, {}});
  StartPrinter(options);
  PrinterConnection* connection = OpenAccepted();
  ASSERT_NE(connection, nullptr);
  int reserved = 0;
  ASSERT_EQ(SendPrintJob(connection, &error_, u"u", u"d"), kNetSuccess);
  ASSERT_EQ(KeepAlive(connection, &error_), kNetSuccess);
  ASSERT_TRUE(AwaitWrites(2));
  EXPECT_EQ(printer_->Log().Entries().back().length, 2 * kHeaderSize);
  // The two replies come out one per call from the same received bytes, in order: wait, then go,
  // then 0 once nothing is left.
  EXPECT_EQ(CheckGoAhead(connection, &error_, &reserved), kNetWait);
  EXPECT_EQ(CheckGoAhead(connection, &error_, &reserved), kNetGo);
  EXPECT_EQ(CheckGoAhead(connection, &error_, &reserved), 0);
  CloseIt(connection);
}

TEST_F(SessionTest, CheckReplyWithTimeoutZeroOnSilenceIsTimeoutAtOnce) {
  StartPrinter();
  PrinterConnection* connection = OpenAccepted();
  ASSERT_NE(connection, nullptr);
  FakeClock clock;
  const ScopedClock useClock(clock);
  std::array<std::uint8_t, kMaxReplyBody> body{};
  std::int32_t errorWord = 0, kind = -1, length = -1;
  std::uint32_t requestId = 0;
  // With a zero timeout and nothing received, CheckReply returns at once. The fake clock never
  // moves, and kind keeps its sentinel -1.
  EXPECT_EQ(CheckReply(connection, &errorWord, &requestId, &kind, body.data(), &length, 0), kNetTimeout);
  EXPECT_EQ(clock.TickMs(), FakeClock::kDefaultStartTick);
  EXPECT_EQ(kind, -1);
  CloseIt(connection);
}

using Bytes = std::vector<std::uint8_t>;

// Builds a zero-filled message of `length` bytes. Only the header is set, with its word count
// derived from the full length.
Bytes ScriptedReply(std::uint8_t cls, std::uint16_t code, std::size_t length, std::uint32_t errorWord,
                    std::uint32_t requestId) {
  Bytes m(length, 0);
  WriteHeader(m, {cls, code, WordCountFor(length), errorWord, requestId});
  return m;
}

TEST_F(SessionTest, OversizedReplyIsMalformedAndConsumedThenTheNextIsRead) {
  // The 600-byte status reply is followed in the same keep-alive answer by a 16-byte error reply
  // with request id 2.
  Bytes joined = ScriptedReply(kPrinterReply, kReplyStatus, 600, 0, 1);
  const Bytes error = ScriptedReply(kPrinterReply, kReplyError, 16, 0x062900, 2);
  joined.insert(joined.end(), error.begin(), error.end());
  emu::PrinterOptions options;
  options.faults.push_back(Fault{kOnKeepAlive, 1, FaultAction::kReplaceReply, 0, joined});
  StartPrinter(options);
  PrinterConnection* connection = OpenAccepted();
  ASSERT_NE(connection, nullptr);
  ASSERT_EQ(KeepAlive(connection, &error_), kNetSuccess);
  std::array<std::uint8_t, kMaxReplyBody> body{};
  std::int32_t errorWord = 0, kind = -1, length = -1;
  std::uint32_t requestId = 0;
  // The oversized reply is reported malformed but consumed whole. The next call then starts
  // exactly at the error reply's header.
  EXPECT_EQ(CheckReply(connection, &errorWord, &requestId, &kind, body.data(), &length, 30'000), kNetMalformedReply);
  // A header-only error reply gives kNetPrinterError, passes on its error word and request id, and
  // reports kind 0 with an empty body.
  EXPECT_EQ(CheckReply(connection, &errorWord, &requestId, &kind, body.data(), &length, 30'000), kNetPrinterError);
  EXPECT_EQ(errorWord, 0x062900);
  EXPECT_EQ(requestId, 2u);
  EXPECT_EQ(kind, 0);
  EXPECT_EQ(length, 0);
  CloseIt(connection);
}

TEST_F(SessionTest, SendAfterThePrinterClosedIsSocketErrorAndTheProcessLives) {
  emu::PrinterOptions options;
  options.faults.push_back(Fault{kOnAnnouncement, 1, FaultAction::kClose, 0, {}});
  StartPrinter(options);
  PrinterConnection* connection = OpenAccepted();
  ASSERT_NE(connection, nullptr);
  ASSERT_EQ(SendPrintJob(connection, &error_, u"u", u"d"), kNetSuccess);
  std::array<std::uint8_t, kMaxReplyBody> body{};
  std::int32_t errorWord = 0, kind = 0, length = 0;
  std::uint32_t requestId = 0;
  // The printer closes on the announcement, and the pending read reports kNetConnectionClosed.
  ASSERT_EQ(CheckReply(connection, &errorWord, &requestId, &kind, body.data(), &length, 30'000),
            kNetConnectionClosed);
  // The first write after the close may still be taken by the socket; the
  // reset it draws makes a later one fail.
  NetResult result = kNetSuccess;
  // The loop stops at the first failing keep-alive, with at most 10 tries. Reaching the
  // expectations at all shows that the failed send did not end the process.
  for (int i = 0; i < 10 && result == kNetSuccess; ++i) result = KeepAlive(connection, &error_);
  EXPECT_EQ(result, kNetSocketError);
  EXPECT_EQ(error_, WSAECONNRESET);
  CloseIt(connection);
}

TEST_F(SessionTest, ErrorAndStatusRepliesOverTheSession) {
  const Bytes items = {20, 2, 1, 0};
  // The 20-byte setting reply leaves four body bytes after the header. That is the length reported
  // below, and they are the items copied in.
  Bytes setting = ScriptedReply(kPrinterReply, kReplySetting, 20, 0x0204, 7);
  std::copy(items.begin(), items.end(), setting.begin() + kHeaderSize);
  emu::PrinterOptions options;
  options.faults.push_back(Fault{kOnKeepAlive, 1, FaultAction::kReplaceReply, 0, setting});
  options.faults.push_back(Fault{kOnKeepAlive, 2, FaultAction::kReplaceReply, 0,
                                 ScriptedReply(kPrinterReply, kReplyError, 20, 0x062800, 8)});
  StartPrinter(options);
  PrinterConnection* connection = OpenAccepted();
  ASSERT_NE(connection, nullptr);
  std::array<std::uint8_t, kMaxReplyBody> body{};
  std::int32_t errorWord = 0, kind = -1, length = -1;
  std::uint32_t requestId = 0;
  ASSERT_EQ(KeepAlive(connection, &error_), kNetSuccess);
  EXPECT_EQ(CheckReply(connection, &errorWord, &requestId, &kind, body.data(), &length, 30'000), kNetReplyStatusSet);
  EXPECT_EQ(kind, static_cast<std::int32_t>(ReplyKind::kSetting));
  EXPECT_EQ(length, 4);
  EXPECT_EQ(errorWord, 0x0204);
  EXPECT_EQ(requestId, 7u);
  EXPECT_EQ(Bytes(body.begin(), body.begin() + 4), items);
  ASSERT_EQ(KeepAlive(connection, &error_), kNetSuccess);
  kind = -1;
  // An error reply carrying a body is rejected. The request id is still returned, but kind stays
  // unset, so classification comes after the header fields are read.
  EXPECT_EQ(CheckReply(connection, &errorWord, &requestId, &kind, body.data(), &length, 30'000), kNetMalformedReply);
  EXPECT_EQ(kind, -1);  // not classified
  EXPECT_EQ(requestId, 8u);
  CloseIt(connection);
}

TEST_F(SessionTest, WrongJobAuthorisationIsRefusedByThePrinter) {
  StartPrinter();
  PrinterConnection* connection = OpenAccepted();
  ASSERT_NE(connection, nullptr);
  // Flipping one bit of the stored session value makes the job announcement's authorisation differ
  // from what the printer holds.
  connection->sessionValue[0] ^= 0x01;  // as if another session's value were used
  int reserved = 0;
  ASSERT_EQ(SendPrintJob(connection, &error_, u"u", u"d"), kNetSuccess);
  ASSERT_TRUE(AwaitWrites(2));
  // The printer's answer to the mismatched announcement is reported as malformed, and no job is
  // counted as accepted.
  EXPECT_EQ(CheckGoAhead(connection, &error_, &reserved), kNetMalformedReply);
  EXPECT_EQ(printer_->JobsAccepted(), 0u);
  CloseIt(connection);
}

}  // namespace
}  // namespace zk::net
