// Request messages as the emulated printer received them, byte for byte, and
// what it answers: device commands, image, table, magnetic and password
// messages, the flushes of request buffers, settings written with and
// without being kept, and the argument checks that send nothing.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "printeraccess/common/printer_items.h"
#include "printeraccess/common/result_code.h"
#include "printeraccess/netlib/queue_status.h"
#include "printeraccess/netlib/reply.h"
#include "printeraccess/netlib/request_buffer.h"
#include "printeraccess/netlib/request_messages.h"
#include "printeraccess/netlib/requests.h"
#include "printeraccess/netlib/session.h"
#include "tests/printeraccess/netlib/emulator_fixture.h"
#include "tests/support/hex_bytes.h"

namespace zk::net {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Record = std::array<std::uint8_t, kPrinterRecordSize>;
// The request number used throughout; it forms the last four bytes, 01020304, of every expected
// header.
constexpr std::uint32_t kRequestNumber = 0x01020304;

Bytes Hex(std::string_view text) { return test::HexBytes(text); }

// Start opens one session-mode connection per test, and the printer keeps each message it receives
// so the bytes can be compared.
class RequestsTest : public test::EmulatorTest {
 protected:
  void Start(emu::PrinterOptions options = {}) {
    // Set for every test, whatever options the test passes in.
    options.keepReceived = true;
    StartPrinter(std::move(options));
    Record record{};
    ASSERT_EQ(Connect(&session_, kModeSession, &error_, Address(), record.data(), 0), kNetSuccess);
  }
  void TearDown() override {
    // Only session_ is closed here; a test that opens another connection closes that one itself.
    if (session_ != nullptr) Close(session_, &error_);
  }

  // Takes the printer's answer to the last request.
  NetResult Reply() {
    // Both outputs are reset to -1 before each read, so a reply that leaves them unwritten is seen
    // as such; Body clamps a negative length to 0.
    kind_ = length_ = -1;
    return CheckReply(session_, &errorWord_, &requestId_, &kind_, body_.data(), &length_, 30'000);
  }
  // The printer's most recent message, or empty when it has received none.
  Bytes LastReceived() const {
    const auto received = printer_->Received();
    return received.empty() ? Bytes{} : received.back();
  }
  Bytes Body() const { return Bytes(body_.begin(), body_.begin() + std::max(0, length_)); }

  PrinterConnection* session_ = nullptr;
  std::int32_t error_ = 0;
  std::int32_t errorWord_ = 0;
  std::uint32_t requestId_ = 0;
  std::int32_t kind_ = -1;
  std::int32_t length_ = -1;
  std::array<std::uint8_t, kMaxReplyBody> body_{};
  // Passed to every request; since all expected messages carry 01020304, the calls read this
  // number without advancing it.
  std::uint32_t number_ = kRequestNumber;
};

TEST_F(RequestsTest, EveryMessageArrivesByteForByte) {
  Start();
  // Short aliases, captured by reference into every case's lambda.
  PrinterConnection*& c = session_;
  std::int32_t* e = &error_;
  std::uint32_t* n = &number_;
  const std::array<std::uint8_t, 8> shortValue{'s', 'e', 'c', 'r', 'e', 't', '1', '2'};
  std::array<std::uint8_t, 16> longValue{};
  for (std::size_t i = 0; i < longValue.size(); ++i) longValue[i] = static_cast<std::uint8_t>(0xB0 + i);
  const std::array<std::uint8_t, 5> table{1, 2, 3, 4, 5};
  const std::array<std::uint8_t, 3> plane{9, 8, 7};
  // One request buffer shared by the flush cases in order: the first setting case fills it and the
  // next three flush the same two entries, so the cases cannot be reordered.
  std::array<std::uint8_t, kRequestBufferSize> buffer{};

  struct Case {
    const char* what;
    std::function<NetResult()> call;
    Bytes expected;
  };
  // Common header for one-word device commands: class F0, code 0001, word count 3 (16 + 4 = 20
  // bytes), a zero fourth field that some cases below set, and the request number.
  const std::string head = "F0 0001 00 00000003 00000000 01020304";
  const Case cases[] = {
      {"test unit ready", [&] { return TestUnitReady(c, e, n); }, Hex(head + "01 02 00 00")},
      {"read position", [&] { return ReadPosition(c, e, n); }, Hex(head + "02 02 00 00")},
      {"rezero", [&] { return RezeroUnit(c, e, n); }, Hex(head + "03 02 00 00")},
      {"load card 5, turn, final", [&] { return LoadCard(c, e, n, 5, 1, 0, 1); },
       Hex("F0 0001 00 00000003 00000002 01020304 04 02 10 05")},
      {"move card 3, option", [&] { return MoveCard(c, e, n, 3, 0, 1, 0); }, Hex(head + "05 02 80 03")},
      {"film: all panels, overlay 2, second side", [&] { return PrintOnFilm(c, e, n, 0x2F, 1, 1); },
       Hex("F0 0001 00 00000003 00000002 01020304 06 02 22 6F")},
      {"film: colours, overlay 1", [&] { return PrintOnFilm(c, e, n, 0x11, 0, 0); }, Hex(head + "06 02 01 07")},
      {"film: mask and black, position 3 adds nothing", [&] { return PrintOnFilm(c, e, n, 0x3A, 0, 0); },
       Hex(head + "06 02 00 28")},
      {"card print: eject, turn, option, value", [&] { return PrintOnCard(c, e, n, 5, 1, 0x1AB, 1, 1); },
       Hex("F0 0001 00 00000004 00000002 01020304 07 06 30 05 AB 000000")},
      {"security print, second side", [&] { return SecurityPrint(c, e, n, 2, 1, 0); }, Hex(head + "0B 02 20 08")},
      {"IC control: contactless, after", [&] { return IcControl(c, e, n, 1, 1); }, Hex(head + "0A 02 50 00")},
      {"IC control: contact, before", [&] { return IcControl(c, e, n, 0, 0); }, Hex(head + "0A 02 00 00")},
      {"read tracks 22, 36, 52", [&] { return ReadMagnetic(c, e, n, 22, 36, 52); },
       Hex("F0 0001 00 00000004 00000000 01020304 08 06 00 16 24 34 0000")},
      {"write tracks 1 and 3", [&] { return WriteMagnetic(c, e, n, 22, 2, "A1", 0, 0, nullptr, 52, 2, "12"); },
       Hex("F0 0001 00 00000005 00000000 01020304 09 0A 00 02 16 02 21 11 34 02 01 02")},
      {"write track 2, 7-bit on track 1", [&] { return WriteMagnetic(c, e, n, 23, 3, "\xC1z~", 36, 1, "9", 0, 5, "x"); },
       Hex("F0 0001 00 00000005 00000000 01020304 09 0A 00 02 17 03 41 7A 7E 24 01 09")},
      {"look-up table", [&] { return LutOut(c, e, n, table.data(), table.size(), 4); },
       Hex("F0 0003 00 00000007 00000000 01020304 04 00 0000 0000000C 00000005 01020304 05000000")},
      {"image, overlay plane, second side", [&] { return ImageOut(c, e, n, plane.data(), plane.size(), 64, 1); },
       Hex("F0 0002 00 00000006 00000000 01020304 40 20 0000 00000008 00000003 09080700")},
      {"password operation 0", [&] { return PasswordSet(c, e, n, 0, shortValue.data(), longValue.data()); },
       Hex("F0 0009 00 0000000A 00000000 01020304 00 1E 1C 00 7365637265743132 0000 "
           "00000000000000000000000000000000 0000")},
      {"password operation 7", [&] { return PasswordSet(c, e, n, 7, nullptr, longValue.data()); },
       Hex("F0 0009 00 0000000A 00000000 01020304 07 1E 1C 00 0000000000000000 0000 "
           "B0B1B2B3B4B5B6B7B8B9BABBBCBDBEBF 0000")},
      {"password operation 4", [&] { return PasswordSet(c, e, n, 4, nullptr, nullptr); },
       Hex("F0 0009 00 0000000A 00000000 01020304 04 1E 1C 00 0000000000000000 0000 "
           "00000000000000000000000000000000 0000")},
      {"who are you", [&] { return WhoAreYou(c, e, n); }, Hex("F2 0002 00 00000002 00000000 01020304")},
      {"queue status", [&] { return QueryQueueStatus(c, e, n); }, Hex("F2 0004 00 00000002 00000000 01020304")},
      {"setting request, second form, flag 4",
       [&] {
         // Fills the shared buffer with entries 1 and 26 (0x1A), the two words that follow the
         // header in all four request flushes.
         SetFirstPrinterInfo(1, buffer.data());
         SetNextPrinterInfo(26, buffer.data());
         // For this flush the fourth argument picks the code (000A for 0, 0004 for 1), and the
         // last argument puts 4 in the header's fourth field.
         return FlushSettingReq(c, e, n, buffer.data(), 0, 1);
       },
       Hex("F0 000A 00 00000004 00000004 01020304 01000000 1A000000")},
      {"setting request", [&] { return FlushSettingReq(c, e, n, buffer.data(), 1, 0); },
       Hex("F0 0004 00 00000004 00000000 01020304 01000000 1A000000")},
      {"property request", [&] { return FlushPropertyReq(c, e, n, buffer.data(), 1); },
       Hex("F0 0005 00 00000004 00000004 01020304 01000000 1A000000")},
      {"status request", [&] { return FlushStatusReq(c, e, n, buffer.data(), 0); },
       Hex("F0 0006 00 00000004 00000000 01020304 01000000 1A000000")},
      {"empty setting values, flag 1",
       [&] {
         // Initialize empties the shared buffer, so this flush sends the 16-byte header alone,
         // with word count 2.
         InitializeSettingValue(buffer.data());
         return FlushSettingValue(c, e, n, buffer.data(), 0, 1);
       },
       Hex("F0 0008 00 00000002 00000001 01020304")},
      {"setting values, flags 4 and 1",
       [&] {
         const std::uint8_t level = 5;
         // Item 70 (0x46) with size 2, length 1 and value 5; with both flags set, the header's
         // fourth field becomes 5.
         SetFirstSettingValue(70, 1, &level, buffer.data());
         return FlushSettingValue(c, e, n, buffer.data(), 1, 1);
       },
       Hex("F0 0008 00 00000003 00000005 01020304 46 02 01 05")},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // Each call must succeed, and its answer is read before the last message is compared, so the
    // request has surely been received.
    ASSERT_EQ(k.call(), kNetSuccess);
    ASSERT_GE(Reply(), kNetPrinterError);  // some answer came back
    EXPECT_EQ(LastReceived(), k.expected);
  }
  // The flushes leave their header in the caller's buffer.
  EXPECT_EQ(buffer[0], kPrinterRequest);
  // Byte 2 holds the code of the last flush, the one for setting values.
  EXPECT_EQ(buffer[2], kRequestSettingValues);
}

TEST_F(RequestsTest, WritingNinetyCharactersOnTrackCode22SendsSeventySix) {
  Start();
  const std::string text(90, 'Z');
  // Ninety characters are asked for on track code 22; only 76 are expected on the wire.
  ASSERT_EQ(WriteMagnetic(session_, &error_, &number_, 22, 90, text.c_str(), 0, 0, nullptr, 0, 0, nullptr),
            kNetSuccess);
  Reply();
  const Bytes m = LastReceived();
  // The 16 header bytes, 4 command bytes, a code and length byte and 76 data bytes make 98, padded
  // to 100; (2 + 76 + 23) / 4 × 4 is that same 100.
  ASSERT_EQ(m.size(), (2u + 76u + 23u) / 4 * 4);
  EXPECT_EQ(m[19], 1);
  EXPECT_EQ(m[21], 76);
  // The length byte counts everything after the command code and itself: 100 − 18 = 82.
  EXPECT_EQ(m[17], m.size() - 18);
}

TEST_F(RequestsTest, CardTravelsAndItsTracksComeBackDecoded) {
  Start();
  // No card yet: the printer answers an error reply with its sense.
  ASSERT_EQ(MoveCard(session_, &error_, &number_, 3, 0, 0, 0), kNetSuccess);
  // With no card loaded, the printer answers with an error reply whose error word is its no-card
  // sense.
  EXPECT_EQ(Reply(), kNetPrinterError);
  EXPECT_EQ(errorWord_, static_cast<std::int32_t>(emu::kSenseNoCard));

  ASSERT_EQ(LoadCard(session_, &error_, &number_, 3, 0, 0, 1), kNetSuccess);
  ASSERT_EQ(Reply(), kNetSuccess);
  ASSERT_EQ(ReadPosition(session_, &error_, &number_), kNetSuccess);
  ASSERT_EQ(Reply(), kNetSuccess);
  EXPECT_EQ(kind_, static_cast<std::int32_t>(ReplyKind::kCardPosition));
  // The card was loaded to position 3, which ends the position body.
  EXPECT_EQ(Body(), (Bytes{1, 0, 0, 3}));

  ASSERT_EQ(WriteMagnetic(session_, &error_, &number_, 22, 5, "HELLO", 36, 4, "1234", 0, 0, nullptr), kNetSuccess);
  ASSERT_EQ(Reply(), kNetSuccess);
  ASSERT_EQ(ReadMagnetic(session_, &error_, &number_, 22, 36, 0), kNetSuccess);
  ASSERT_EQ(Reply(), kNetSuccess);
  EXPECT_EQ(kind_, static_cast<std::int32_t>(ReplyKind::kMagneticTracks));
  const Bytes body = Body();
  // Three leading bytes, then a code, a length and the data for each track: 2 + 5 and 2 + 4 bytes.
  ASSERT_GE(body.size(), 3u + 7u + 6u);
  // Two tracks were asked for; the first track's data begins at offset 5, the second's at 12.
  EXPECT_EQ(body[2], 2);
  EXPECT_EQ(std::string(body.begin() + 5, body.begin() + 10), "HELLO");
  EXPECT_EQ(std::string(body.begin() + 12, body.begin() + 16), "1234");

  ASSERT_EQ(MoveCard(session_, &error_, &number_, 4, 0, 0, 1), kNetSuccess);  // ejection
  ASSERT_EQ(Reply(), kNetSuccess);
  ASSERT_EQ(ReadPosition(session_, &error_, &number_), kNetSuccess);
  ASSERT_EQ(Reply(), kNetSuccess);
  // After the ejection, bit 0x04 of the position body's third byte is set.
  EXPECT_EQ(Body()[2] & 0x04, 0x04);
}

TEST_F(RequestsTest, SettingsWrittenWithAndWithoutKeepingThem) {
  Start();
  std::array<std::uint8_t, kRequestBufferSize> buffer{};
  // Puts one 1-byte setting into the buffer, flushes it with flag4 as the fourth argument and
  // returns the reply's result.
  const auto write = [&](std::uint8_t id, std::uint8_t value, std::int32_t flag4) {
    SetFirstSettingValue(id, 1, &value, buffer.data());
    EXPECT_EQ(FlushSettingValue(session_, &error_, &number_, buffer.data(), flag4, 0), kNetSuccess);
    return Reply();
  };
  // Asks for one setting in the form chosen by selector and returns its byte, or nothing when the
  // answer is not a setting reply.
  const auto read = [&](std::uint8_t id, std::int32_t selector) -> std::optional<std::uint8_t> {
    SetFirstPrinterInfo(id, buffer.data());
    EXPECT_EQ(FlushSettingReq(session_, &error_, &number_, buffer.data(), selector, 0), kNetSuccess);
    if (Reply() != kNetSuccess || kind_ != static_cast<std::int32_t>(ReplyKind::kSetting)) return std::nullopt;
    return printer::FindByteItem(Body(), id);
  };
  // A job's setting (flag 4) is in use but not kept.
  ASSERT_EQ(write(printer::setting::kResinKLevel, 7, 1), kNetSuccess);
  EXPECT_EQ(read(printer::setting::kResinKLevel, 0), 7);  // the job's form reads what is in use
  EXPECT_EQ(read(printer::setting::kResinKLevel, 1), 3);  // the kept value is the default
  // The emulator's own saved set still holds the default.
  EXPECT_EQ(printer_->State().Setting(printer::setting::kResinKLevel, emu::SettingSet::kSaved), Bytes{3});
  // Without flag 4 the value is kept too.
  ASSERT_EQ(write(printer::setting::kResinKLevel, 6, 0), kNetSuccess);
  EXPECT_EQ(read(printer::setting::kResinKLevel, 1), 6);
  // After a write without flag 4, the value in use and the kept value are both 6.
  EXPECT_EQ(printer_->State().Setting(printer::setting::kResinKLevel, emu::SettingSet::kCurrent), Bytes{6});
  // A value outside its set is refused whole and changes nothing.
  ASSERT_EQ(write(printer::setting::kResinKLevel, 9, 0), kNetPrinterError);
  // The refused 9 leaves the kept 6 in place.
  EXPECT_EQ(read(printer::setting::kResinKLevel, 1), 6);
}

TEST_F(RequestsTest, PropertiesAndStatusComeFromTheStartUpSetup) {
  emu::PrinterOptions options;
  options.setup.ribbonKind = emu::ribbon::kYmckUv;
  options.setup.magneticEncoder = 0;
  options.setup.counters = {100, 7, 300, 2};
  Start(options);
  std::array<std::uint8_t, kRequestBufferSize> buffer{};
  SetFirstPrinterInfo(printer::property::kMagneticUnitVersion, buffer.data());
  SetNextPrinterInfo(printer::property::kFirmwareVersion, buffer.data());
  SetNextPrinterInfo(99, buffer.data());  // unknown: left out
  ASSERT_EQ(FlushPropertyReq(session_, &error_, &number_, buffer.data(), 1), kNetSuccess);
  ASSERT_EQ(Reply(), kNetSuccess);
  EXPECT_EQ(kind_, static_cast<std::int32_t>(ReplyKind::kProperty));
  // Each item is an id, size 6, length 4 and a 4-byte value, padded to 8 bytes; with no magnetic
  // encoder set up, its version reads as question marks, and id 99 is absent.
  EXPECT_EQ(Body(), (Bytes{33, 6, 4, '?', '?', '?', 0, 0, 30, 6, 4, '1', '.', '0', '0', 0}));

  SetFirstPrinterInfo(printer::status::kRibbonKind, buffer.data());
  SetNextPrinterInfo(printer::status::kCounterSinceReset, buffer.data());
  ASSERT_EQ(FlushStatusReq(session_, &error_, &number_, buffer.data(), 0), kNetSuccess);
  ASSERT_EQ(Reply(), kNetSuccess);
  // The counter since reset comes back as a 4-byte big-endian 7, the second setup counter.
  EXPECT_EQ(Body(), (Bytes{13, 2, 1, 5, 30, 6, 4, 0, 0, 0, 7, 0}));

  // The counter reset is setting 50 with four zero bytes.
  const std::array<std::uint8_t, 4> zero{};
  SetFirstSettingValue(printer::setting::kCounterReset, 4, zero.data(), buffer.data());
  ASSERT_EQ(FlushSettingValue(session_, &error_, &number_, buffer.data(), 0, 0), kNetSuccess);
  ASSERT_EQ(Reply(), kNetSuccess);
  // Only the counter since reset was zeroed; the other three keep their setup values.
  EXPECT_EQ(printer_->State().Counters(), (std::array<std::uint32_t, 4>{100, 0, 300, 2}));
}

TEST_F(RequestsTest, QueueStatusCarriesAtMostFourEntries) {
  emu::PrinterOptions options;
  // Five jobs with 40-unit document names are queued at start.
  for (int i = 0; i < 5; ++i) {
    options.setup.queue.push_back({u"user" + std::u16string(1, static_cast<char16_t>(u'0' + i)),
                                   std::u16string(40, u'd')});
  }
  Start(options);
  ASSERT_EQ(QueryQueueStatus(session_, &error_, &number_), kNetSuccess);
  ASSERT_EQ(Reply(), kNetSuccess);
  EXPECT_EQ(kind_, static_cast<std::int32_t>(ReplyKind::kQueueStatus));
  // The body holds a 4-byte head and exactly four entries, although five jobs are queued.
  EXPECT_EQ(length_, static_cast<std::int32_t>(4 + 4 * kQueueEntrySize));
  const QueueStatus queue = ParseQueueStatus(Body());
  // The count still reports all five.
  EXPECT_EQ(queue.count, 5);
  ASSERT_EQ(queue.entries.size(), 4u);
  EXPECT_EQ(queue.entries[3].user, u"user3");
  EXPECT_EQ(queue.entries[3].document, std::u16string(32, u'd'));  // the field holds 32 units
}

TEST_F(RequestsTest, DoorOpenAnswersCommandsWithItsSense) {
  emu::PrinterOptions options;
  options.setup.doorOpen = true;
  Start(options);
  ASSERT_EQ(TestUnitReady(session_, &error_, &number_), kNetSuccess);
  EXPECT_EQ(Reply(), kNetPrinterError);
  // With the door open, even TestUnitReady draws an error reply carrying the door-open condition.
  EXPECT_EQ(errorWord_, static_cast<std::int32_t>(emu::condition::kDoorOpen));
  // The emulator state changes live, so the next command succeeds on the same connection.
  printer_->State().SetDoorOpen(false);
  ASSERT_EQ(TestUnitReady(session_, &error_, &number_), kNetSuccess);
  EXPECT_EQ(Reply(), kNetSuccess);
}

TEST_F(RequestsTest, PlanesAndTablesAreKeptAndPrintedSidesRecorded) {
  Start();
  const Bytes yellow(1000, 0x11);
  const Bytes black(999, 0x88);
  const Bytes table(256, 0x42);
  // The table and both image planes are sent before the card is loaded and printed; the printer
  // keeps them by plane number.
  ASSERT_EQ(LutOut(session_, &error_, &number_, table.data(), table.size(), 8), kNetSuccess);
  ASSERT_EQ(Reply(), kNetSuccess);
  ASSERT_EQ(ImageOut(session_, &error_, &number_, yellow.data(), yellow.size(), 1, 0), kNetSuccess);
  ASSERT_EQ(Reply(), kNetSuccess);
  ASSERT_EQ(ImageOut(session_, &error_, &number_, black.data(), black.size(), 8, 0), kNetSuccess);
  ASSERT_EQ(Reply(), kNetSuccess);
  ASSERT_EQ(LoadCard(session_, &error_, &number_, 0, 0, 0, 1), kNetSuccess);
  ASSERT_EQ(Reply(), kNetSuccess);
  ASSERT_EQ(PrintOnFilm(session_, &error_, &number_, 0x03, 0, 1), kNetSuccess);
  ASSERT_EQ(Reply(), kNetSuccess);
  // The eject value 5 leaves the card out, which Position().noCard shows at the end.
  ASSERT_EQ(PrintOnCard(session_, &error_, &number_, 5, 0, 0, 0, 1), kNetSuccess);
  ASSERT_EQ(Reply(), kNetSuccess);
  EXPECT_EQ(printer_->State().Tables().at(8), table);
  const auto sides = printer_->State().PrintedSides();
  ASSERT_EQ(sides.size(), 1u);
  EXPECT_EQ(sides[0].planes.at(1), yellow);
  EXPECT_EQ(sides[0].planes.at(8), black);
  // The first counter reads 1 after this one printed card.
  EXPECT_EQ(printer_->State().Counters()[0], 1u);
  EXPECT_TRUE(printer_->State().Position().noCard);
}

TEST_F(RequestsTest, InvalidArgumentsSendNothing) {
  Start();
  PrinterConnection*& c = session_;
  std::int32_t* e = &error_;
  std::uint32_t* n = &number_;
  const std::uint8_t data[4] = {1, 2, 3, 4};
  // All zero, so its word count of 0 is refused.
  std::array<std::uint8_t, kRequestBufferSize> zeroWords{};
  struct Case {
    const char* what;
    std::function<NetResult()> call;
    NetResult result;
  };
  // Every row is refused without sending anything; the password rows expect kNetWrongConnection on
  // this session connection.
  const Case cases[] = {
      {"position 6", [&] { return LoadCard(c, e, n, 6, 0, 0, 0); }, kLibraryInvalidArgument},
      {"position -1", [&] { return MoveCard(c, e, n, -1, 0, 0, 0); }, kLibraryInvalidArgument},
      {"no panel", [&] { return PrintOnFilm(c, e, n, 0x20, 0, 0); }, kLibraryInvalidArgument},
      {"film side 2", [&] { return PrintOnFilm(c, e, n, 1, 2, 0); }, kLibraryInvalidArgument},
      {"transfer mode 1", [&] { return PrintOnCard(c, e, n, 1, 0, 0, 0, 0); }, kLibraryInvalidArgument},
      {"security panel kind 1", [&] { return SecurityPrint(c, e, n, 1, 0, 0); }, kLibraryInvalidArgument},
      {"IC phase 2", [&] { return IcControl(c, e, n, 0, 2); }, kLibraryInvalidArgument},
      {"no track wanted", [&] { return ReadMagnetic(c, e, n, 0, 0, 0); }, kLibraryInvalidArgument},
      {"track 2 code on track 1", [&] { return ReadMagnetic(c, e, n, 36, 0, 0); }, kLibraryInvalidArgument},
      {"write no track", [&] { return WriteMagnetic(c, e, n, 0, 3, "abc", 0, 0, nullptr, 0, 0, nullptr); },
       kLibraryInvalidArgument},
      {"write negative length", [&] { return WriteMagnetic(c, e, n, 22, -3, "abc", 0, 0, nullptr, 0, 0, nullptr); },
       kLibraryInvalidArgument},
      {"write without text", [&] { return WriteMagnetic(c, e, n, 0, 0, nullptr, 36, 2, nullptr, 0, 0, nullptr); },
       kLibraryInvalidArgument},
      {"image plane 3", [&] { return ImageOut(c, e, n, data, 4, 3, 0); }, kLibraryInvalidArgument},
      {"image of no bytes", [&] { return ImageOut(c, e, n, data, 0, 1, 0); }, kLibraryInvalidArgument},
      {"table plane 32", [&] { return LutOut(c, e, n, data, 4, 32); }, kLibraryInvalidArgument},
      {"table without data", [&] { return LutOut(c, e, n, nullptr, 4, 1); }, kLibraryInvalidArgument},
      {"password operation 2", [&] { return PasswordSet(c, e, n, 2, data, data); }, kNetWrongConnection},
      {"password 0 without value", [&] { return PasswordSet(c, e, n, 0, nullptr, data); }, kNetWrongConnection},
      {"password 7 without value", [&] { return PasswordSet(c, e, n, 7, data, nullptr); }, kNetWrongConnection},
      {"status request of word count 0", [&] { return FlushStatusReq(c, e, n, zeroWords.data(), 0); },
       kLibraryInvalidArgument},
      {"no request number", [&] { return TestUnitReady(c, e, nullptr); }, kLibraryInvalidArgument},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    EXPECT_EQ(k.call(), k.result);
  }
  // Nothing reached the printer: the next reply is the one of this request.
  ASSERT_EQ(WhoAreYou(c, e, n), kNetSuccess);
  ASSERT_EQ(Reply(), kNetSuccess);
  // One received message in all means none of the 21 refused calls sent anything.
  EXPECT_EQ(printer_->Received().size(), 1u);
}

TEST_F(RequestsTest, SessionOnlyCallsOnADatagramConnectionAreRefused) {
  // StartPrinter rather than Start, so session_ stays null and TearDown closes nothing; the
  // datagram connection is closed at the end of the test.
  StartPrinter();
  Record record{};
  PrinterConnection* datagram = nullptr;
  ASSERT_EQ(Connect(&datagram, kModeDatagram, &error_, Address(), record.data(), 0), kNetSuccess);
  const std::uint8_t data[4] = {};
  // Session-only commands on a datagram connection are refused with kNetWrongConnection.
  EXPECT_EQ(TestUnitReady(datagram, &error_, &number_), kNetWrongConnection);
  EXPECT_EQ(WriteMagnetic(datagram, &error_, &number_, 22, 1, "A", 0, 0, nullptr, 0, 0, nullptr),
            kNetWrongConnection);
  EXPECT_EQ(LutOut(datagram, &error_, &number_, data, 4, 1), kNetWrongConnection);
  EXPECT_EQ(ImageOut(datagram, &error_, &number_, data, 4, 1, 0), kNetWrongConnection);
  // Argument checks that come before the mode.
  EXPECT_EQ(IcControl(datagram, &error_, &number_, 2, 0), kLibraryInvalidArgument);
  EXPECT_EQ(ImageOut(datagram, &error_, &number_, data, 4, 5, 0), kLibraryInvalidArgument);
  // The status monitor's exchange: a status request over datagrams.
  std::array<std::uint8_t, kRequestBufferSize> buffer{};
  SetFirstPrinterInfo(printer::status::kCondition, buffer.data());
  // A status request is allowed over datagrams.
  ASSERT_EQ(FlushStatusReq(datagram, &error_, &number_, buffer.data(), 0), kNetSuccess);
  std::array<std::uint8_t, kMaxReplyBody> body{};
  std::int32_t kind = -1, length = -1;
  ASSERT_EQ(CheckReply(datagram, &errorWord_, &requestId_, &kind, body.data(), &length, 30'000), kNetSuccess);
  // The reply carries back the request number that was sent.
  EXPECT_EQ(requestId_, kRequestNumber);
  EXPECT_EQ(kind, static_cast<std::int32_t>(ReplyKind::kStatus));
  // One condition item: id 1, size 6, length 4 and a zero 4-byte value, padded to 8 bytes.
  EXPECT_EQ(Bytes(body.begin(), body.begin() + length), (Bytes{1, 6, 4, 0, 0, 0, 0, 0}));
  EXPECT_EQ(Close(datagram, &error_), kNetSuccess);
}

}  // namespace
}  // namespace zk::net
