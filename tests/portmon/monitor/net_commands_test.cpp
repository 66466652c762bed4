// The TCP/IP command layer against the printer emulator: the job start's
// exchange, folding, the printer data read onto page bytes, the card's
// settings and the replies that must be refused.
#include "emulator/network_printer.h"
#include "platform/clock/fake_clock.h"
#include "platform/system/identity.h"
#include "portmon/monitor/net_commands.h"
#include "portmon/monitor/printer_job.h"
#include "printeraccess/netlib/announcement.h"
#include "printeraccess/netlib/message.h"
#include "printeraccess/netlib/request_messages.h"
#include "product/product_build.h"
#include "tests/printeraccess/netlib/emulator_fixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace zk::portmon {
namespace {

constexpr std::uint32_t kLoopback = 0x7F000001;
// Turns a raw expected value into a ResultCode so it compares with what the fold functions return.
ResultCode NetCode(std::uint32_t code) { return static_cast<ResultCode>(code); }

class CommandLayerTest : public test::EmulatorTest {
 protected:
  // Closes connection_ even when a test stops at a failed ASSERT. Tests that connect several times
  // close it themselves between rounds.
  void TearDown() override { CloseConnection(connection_); }

  ResultCode Connect(std::u16string_view user = u"alice", std::u16string_view document = u"card") {
    // Defaults to user "alice" and document "card", and fills record_.
    return ConnectPrinter(&connection_, kLoopback, &record_, user, document);
  }

  // Only the emulator's incoming entries, that is, the messages the command layer sent, in the
  // order they arrived.
  std::vector<emu::LogEntry> Received() const {
    std::vector<emu::LogEntry> in;
    for (const auto& e : printer_->Log().Entries()) {
      if (e.direction == emu::LogEntry::Direction::kIn) in.push_back(e);
    }
    return in;
  }

  NetConnectionHandle connection_ = nullptr;
  net::PrinterRecord record_;
};

TEST(Folding, EveryRule) {
  struct Case {
    const char* what;
    bool connect;
    NetResult result;
    std::int32_t error;
    ResultCode expected;
  };
  // A result of 1 folds to different codes depending on whether it came from connecting, and -3
  // folds the same on both paths. Only 0x0002D300, 0x0002D400 and 0x0002D500 map to 2, 4 and 5;
  // any other value, including D3 with qualifier 05, folds as a general sense code.
  const Case cases[] = {
      {"success", false, 0, 0, 0},
      {"session refused", true, 1, 0, NetCode(0xFBEFFFFF)},
      {"1 from another call", false, 1, 0, NetCode(0xFBF00001)},
      {"socket error", false, -2, 10061, NetCode(0xFCFFD8B3)},
      {"socket error keeps 24 bits", false, -2, 0x7F123456, NetCode(0xFCEDCBAA)},
      {"not ready D3", false, -1, 0x0002D300, 2},
      {"not ready D4", false, -1, 0x0002D400, 4},
      {"not ready D5", false, -1, 0x0002D500, 5},
      {"other sense", false, -1, 0x0002D100, NetCode(0xFEFD2F00)},
      {"D3 with a qualifier is a sense", false, -1, 0x0002D305, NetCode(0xFEFD2CFB)},
      {"closed", false, -3, 0, NetCode(0xFBFFFFFD)},
      {"wrong connection kind", false, -4, 0, NetCode(0xFBFFFFFC)},
      {"time-out", false, -5, 0, NetCode(0xFBFFFFFB)},
      {"malformed", false, -6, 0, NetCode(0xFBFFFFFA)},
      {"library error", false, kLibraryInvalidArgument, 0, NetCode(0xFBFFFFFF)},
      {"connect folds the rest alike", true, -3, 0, NetCode(0xFBFFFFFD)},
  };
  for (const auto& c : cases) {
    // Each case goes through FoldConnectResult when connect is set, and through FoldNetResult
    // otherwise.
    EXPECT_EQ(c.connect ? FoldConnectResult(c.result, c.error) : FoldNetResult(c.result, c.error), c.expected)
        << c.what;
  }
  EXPECT_EQ(FoldUtilityResult(0), 0);
  EXPECT_EQ(FoldUtilityResult(kNetDuplicateItem), NetCode(0xFBEFFFEF));
  EXPECT_EQ(FoldUtilityResult(kNetBufferFull), NetCode(0xFBEFFFEE));
  // An invalid argument folds to the same code as a full buffer, while a duplicate item gets a
  // code of its own.
  EXPECT_EQ(FoldUtilityResult(kLibraryInvalidArgument), NetCode(0xFBEFFFEE));
}

TEST_F(CommandLayerTest, JobStartConnectsAnnouncesWaitsAndTestsTheIdentity) {
  emu::PrinterOptions options;
  // Three go-ahead waits make the client poll three times, checked below as three keep-alives.
  options.goAheadWaits = 3;
  StartPrinter(options);
  // Reset before the job starts, so the identity request carries the first request number.
  ResetRequestNumber();

  PortRecord port;
  port.name = u"NET1:";
  port.property.SetIpv4(kLoopback);
  port.documentName = u"0123456789012345678901234567890123456789";  // 40 characters
  ASSERT_TRUE(StartPrinterJob(port));
  // The 40-character document name is cut to its first 32 characters, both in sentDocumentName and
  // in the announcement.
  EXPECT_EQ(port.sentDocumentName, u"01234567890123456789012345678901");
  ASSERT_NE(port.connection, nullptr);
  EndPrinterJob(port);
  EXPECT_EQ(port.connection, nullptr);

  const auto announcement = printer_->LastAnnouncement();
  ASSERT_TRUE(announcement);
  EXPECT_EQ(announcement->documentName, u"01234567890123456789012345678901");
  EXPECT_EQ(announcement->userName, port.sentUserName);
  EXPECT_FALSE(announcement->userName.empty());
  EXPECT_EQ(printer_->KeepAlives(), 3u);
  EXPECT_EQ(printer_->SessionsOpened(), 1u);

  // In order: the announcement, three keep-alives, then the identity request
  // with the process's first request number.
  std::vector<std::pair<std::uint8_t, std::uint16_t>> kinds;
  std::uint32_t identityId = 0;
  for (const auto& e : Received()) {
    kinds.emplace_back(e.messageClass, e.code);
    // Keeps the id of the last printer request; in this flow the identity request is the only one.
    if (e.messageClass == net::kPrinterRequest) identityId = e.requestId;
  }
  const std::vector<std::pair<std::uint8_t, std::uint16_t>> expected{
      {net::kSessionRequest, net::kPrintJobAnnouncement}, {net::kSessionRequest, net::kKeepAlive},
      {net::kSessionRequest, net::kKeepAlive},            {net::kSessionRequest, net::kKeepAlive},
      {net::kPrinterRequest, net::kRequestProperty}};
  EXPECT_EQ(kinds, expected);
  EXPECT_EQ(identityId, 0x12340001u);
}

TEST_F(CommandLayerTest, TheAnnouncementNamesTheUserOrNoName) {
  struct Case {
    std::u16string user;
    std::u16string announced;
  };
  const std::u16string longest(kMaxSentUserNameChars, u'u');
  const std::u16string noName(kNoUserName);
  // An empty name, and one a unit longer than kMaxSentUserNameChars, are both announced as
  // kNoUserName. A name of exactly that length passes whole.
  const Case cases[] = {
      {u"alice", u"alice"},
      {u"", noName},
      {longest, longest},
      {longest + u"u", noName},
  };
  StartPrinter({});
  for (const auto& c : cases) {
    system::SetUserName(c.user);
    PortRecord port;
    port.name = u"NET1:";
    port.property.SetIpv4(kLoopback);
    port.documentName = u"card";
    const BOOL started = StartPrinterJob(port);
    // The override is dropped before the ASSERT, so a failing case cannot leave its name in place
    // for the cases after it.
    system::SetUserName(std::nullopt);
    ASSERT_TRUE(started) << c.user.size();
    EXPECT_EQ(port.sentUserName, c.announced) << c.user.size();
    EndPrinterJob(port);
    // The announcement's field holds the name's beginning.
    const auto announcement = printer_->LastAnnouncement();
    ASSERT_TRUE(announcement);
    // The announcement's field holds at most kAnnouncementUserUnits units, so only that prefix of
    // the announced name is expected there.
    EXPECT_EQ(announcement->userName, c.announced.substr(0, net::kAnnouncementUserUnits)) << c.user.size();
  }
}

TEST_F(CommandLayerTest, RequestNumbersCountUpAcrossCommands) {
  StartPrinter();
  ASSERT_EQ(Connect(), 0);
  // Reset after Connect, so numbering starts with the three commands and shows one counter shared
  // by different commands.
  ResetRequestNumber();
  EXPECT_EQ(CmdTestUnitReady(connection_), 0);
  EXPECT_EQ(CmdRezeroUnit(connection_), 0);
  EXPECT_EQ(CmdTestUnitReady(connection_), 0);
  std::vector<std::uint32_t> ids;
  for (const auto& e : Received()) {
    if (e.messageClass == net::kPrinterRequest) ids.push_back(e.requestId);
  }
  EXPECT_EQ(ids, (std::vector<std::uint32_t>{0x12340001, 0x12340002, 0x12340003}));
}

TEST_F(CommandLayerTest, AGoAheadPollErrorEndsTheConnectWithItsFoldedCode) {
  struct Case {
    emu::FaultAction action;
    std::uint32_t value;
    ResultCode expected;
  };
  // The fault hits the first keep-alive. Closing gives the code the Folding table gives for closed
  // (-3), and a reply of the printer-reply class gives the one for malformed (-6).
  for (const Case c : {Case{emu::FaultAction::kClose, 0, NetCode(0xFBFFFFFD)},
                       Case{emu::FaultAction::kReplyClass, net::kPrinterReply, NetCode(0xFBFFFFFA)}}) {
    emu::PrinterOptions options;
    options.goAheadWaits = 1;
    options.faults.push_back({{emu::FaultTrigger::On::kMessage, net::kSessionRequest, net::kKeepAlive}, 1, c.action,
                              c.value, {}});
    StartPrinter(options);
    EXPECT_EQ(Connect(), c.expected);
    CloseConnection(connection_);
  }
}

TEST_F(CommandLayerTest, ARefusedSessionAndAProbe) {
  emu::PrinterOptions options;
  options.acceptSessions = false;
  StartPrinter(options);
  EXPECT_EQ(Connect(), kSessionRefusedCode);
  EXPECT_EQ(ProbeConnect(kLoopback), kSessionRefusedCode);
  // Closed even though the session was refused, before the printer restarts with default options
  // that accept sessions.
  CloseConnection(connection_);
  StartPrinter();
  EXPECT_EQ(ProbeConnect(kLoopback), 0);
}

TEST_F(CommandLayerTest, GoAheadSilenceIsBoundedOnTheTestsClock) {
  emu::PrinterOptions options;
  options.faults.push_back(
      {{emu::FaultTrigger::On::kMessage, net::kSessionRequest, net::kPrintJobAnnouncement}, 1,
       emu::FaultAction::kSilence, 0, {}});
  StartPrinter(options);
  FakeClock clock;
  // Installs the fake clock for the command layer while `scoped` lives, so the wait for a go-ahead
  // runs on fake time.
  ScopedClock scoped(clock);
  const std::uint64_t start = clock.TickMs();
  EXPECT_EQ(Connect(), GoAheadSilenceCode());
  // 300 s of silence, polled every 100 ms.
  const std::uint64_t waited = clock.TickMs() - start;
  // At least the full 300 s, but less than one 100 ms poll beyond it.
  EXPECT_GE(waited, 300'000u);
  EXPECT_LT(waited, 300'100u);
}

TEST_F(CommandLayerTest, TheIdentityTestRefusesTheStoredValueOnly) {
  const auto& refused = product::CurrentBuild().monitorSettings.refusedIdentity;
  for (const bool same : {false, true}) {
    emu::PrinterOptions options;
    if (same) options.setup.identity = refused;
    StartPrinter(options);
    ASSERT_EQ(Connect(), 0);
    // Only a printer whose identity equals the stored refused value gives kPrinterNotFoundCode;
    // any other identity gives 0.
    EXPECT_EQ(CheckPrinterIdentity(connection_, refused), same ? kPrinterNotFoundCode : 0);
    CloseConnection(connection_);
  }
}

TEST_F(CommandLayerTest, PrinterPagesGetTheirItems) {
  emu::PrinterOptions options;
  options.setup.ribbonKind = emu::ribbon::kK;
  options.setup.magneticEncoder = emu::kMagneticJis;
  options.setup.contactIcEncoder = 1;
  options.setup.contactlessIcEncoder = 2;
  options.identity.name = "FRONTDESK1";
  StartPrinter(options);
  ASSERT_EQ(Connect(), 0);
  std::array<std::uint8_t, 44> page{};
  // Each page read places the printer's values at fixed offsets. Page 0x2E is refused with the
  // same code the Folding table gives a library error.
  ASSERT_EQ(ReadPrinterPage(connection_, 0x23, page), 0);
  EXPECT_EQ(page[6], emu::ribbon::kK);
  ASSERT_EQ(ReadPrinterPage(connection_, 0x28, page), 0);
  EXPECT_EQ(page[21], emu::kMagneticJis);
  EXPECT_EQ(page[22], 1);
  EXPECT_EQ(page[23], 2);
  ASSERT_EQ(ReadPrinterPage(connection_, 0x2D, page), 0);
  EXPECT_EQ(std::string(page.begin() + 21, page.begin() + 31), "FRONTDESK1");
  EXPECT_EQ(ReadPrinterPage(connection_, 0x2E, page), NetCode(0xFBFFFFFF));
}

// Bodies whose items run past their end are bad replies, never read past.
TEST(ReplyItems, ItemsPastTheBodyAreBadReplies) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> body;
    ResultCode expected;
  };
  const Case cases[] = {
      {"the item", {13, 2, 1, 7}, 0},
      {"after another item", {1, 2, 1, 9, 13, 2, 1, 7}, 0},
      {"missing", {1, 2, 1, 9}, kBadReplyCode},
      {"empty body", {}, kBadReplyCode},
      {"cut in its header", {13, 2}, kBadReplyCode},
      {"value past the end", {13, 30, 29, 7}, kBadReplyCode},
      {"an item before it runs past", {1, 200, 1, 9, 13, 2, 1, 7}, kBadReplyCode},
      {"empty value", {13, 1, 0, 0}, kBadReplyCode},
  };
  for (const auto& c : cases) {
    std::array<std::uint8_t, 8> page{};
    // Item 13's value, 7, lands at page[6] on success. An earlier item whose length runs past the
    // body spoils the reply even when item 13 follows it.
    EXPECT_EQ(PlaceItem(c.body, 13, page, 6, 1), c.expected) << c.what;
    if (c.expected == 0) {
      EXPECT_EQ(page[6], 7) << c.what;
    }
  }
}

TEST_F(CommandLayerTest, EvilRepliesGiveTheBadReplyCode) {
  // A status reply whose one item claims 31 value bytes in a 4-byte body, and
  // one with a body of another kind.
  std::vector<std::uint8_t> pastEnd(20);
  net::WriteHeader(pastEnd, {net::kPrinterReply, net::kReplyStatus, net::WordCountFor(20), 0, 0x12340001});
  // The four body bytes after the header hold one item, id 13, whose length bytes reach past the
  // 20-byte message.
  pastEnd[16] = 13, pastEnd[17] = 32, pastEnd[18] = 31, pastEnd[19] = 3;
  std::vector<std::uint8_t> wrongKind(20);
  // A setting reply given where a status reply is expected, with a well-formed item inside.
  net::WriteHeader(wrongKind, {net::kPrinterReply, net::kReplySetting, net::WordCountFor(20), 0, 0x12340001});
  wrongKind[16] = 13, wrongKind[17] = 2, wrongKind[18] = 1, wrongKind[19] = 3;
  for (const auto& bytes : {pastEnd, wrongKind}) {
    emu::PrinterOptions options;
    options.faults.push_back({{emu::FaultTrigger::On::kMessage, net::kPrinterRequest, net::kRequestStatus}, 1,
                              emu::FaultAction::kReplaceReply, 0, bytes});
    StartPrinter(options);
    ASSERT_EQ(Connect(), 0);
    std::array<std::uint8_t, 44> page{};
    EXPECT_EQ(ReadPrinterPage(connection_, 0x23, page), kBadReplyCode);
    // Nothing from a refused reply reaches the page.
    EXPECT_EQ(page[6], 0);
    CloseConnection(connection_);
  }
}

TEST_F(CommandLayerTest, SettingItemsGoInTheirOrderAndAnEmptyRequestStillGoes) {
  emu::PrinterOptions options;
  options.keepReceived = true;
  StartPrinter(options);
  ASSERT_EQ(Connect(), 0);
  // A record with items out of order and one the request never carries.
  const std::vector<std::uint8_t> record{80, 2, 1, 3, 99, 2, 1, 5, 70, 2, 1, 8, 201, 2, 1, 1};
  ASSERT_EQ(CmdSendSettingItems(connection_, record, true), 0);
  ASSERT_EQ(CmdSendSettingItems(connection_, {}, false), 0);
  // A record holding only 99 leaves nothing to send, yet the request still goes out with an empty
  // body, as the empty call before it does.
  ASSERT_EQ(CmdSendSettingItems(connection_, std::vector<std::uint8_t>{99, 2, 1, 5}, true), 0);

  std::vector<std::vector<std::uint8_t>> sent;
  for (const auto& m : printer_->Received()) {
    // Keeps the bodies of printer requests whose header code is kRequestSettingValues; shorter
    // messages cannot hold a header and are skipped.
    if (m.size() >= net::kHeaderSize && m[0] == net::kPrinterRequest &&
        net::ReadHeader(m).code == net::kRequestSettingValues) {
      sent.emplace_back(m.begin() + net::kHeaderSize, m.end());
    }
  }
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[0], (std::vector<std::uint8_t>{70, 2, 1, 8, 80, 2, 1, 3, 201, 2, 1, 1}));
  EXPECT_TRUE(sent[1].empty());
  EXPECT_TRUE(sent[2].empty());
}

}  // namespace
}  // namespace zk::portmon
