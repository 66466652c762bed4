// The protocol's codecs on their own: stream framing, reply classification
// with track decoding, the job announcement and the printer record.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "platform/codec/big_endian.h"
#include "printeraccess/netlib/announcement.h"
#include "printeraccess/netlib/job_authorisation.h"
#include "printeraccess/netlib/printer_record.h"
#include "printeraccess/netlib/reply.h"
#include "printeraccess/netlib/stream_framer.h"

namespace zk::net {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Builds a zero-filled wire message of exactly `length` bytes. WriteHeader fills the 16-byte
// header, with the word count derived from the length, and `body` is copied right after the
// header, leaving the rest zero. A length of 16 gives a header-only message.
Bytes Message(std::uint8_t cls, std::uint16_t code, std::size_t length, std::uint32_t errorWord = 0,
              std::uint32_t requestId = 0x01020304, Bytes body = {}) {
  Bytes m(length, 0);
  WriteHeader(m, {cls, code, WordCountFor(length), errorWord, requestId});
  std::copy(body.begin(), body.end(), m.begin() + kHeaderSize);
  return m;
}

TEST(StreamFramerTest, MessagesAreCutByTheirWordCountWhateverTheChunks) {
  // Lengths of 16, 8 and 72 bytes give three frames of different sizes.
  const Bytes a = Message(kSessionReply, kJobWait, 16);
  const Bytes b = Message(kSessionReply, kIdentityReply, 72);
  // Its word count bytes are zero, so its frame is 8 + 4 × 0 = 8 bytes, shorter than the 16-byte
  // header of the other two messages.
  const Bytes keepAlive = {kSessionRequest, 0, kKeepAlive, 0, 0, 0, 0, 0};
  Bytes stream;
  for (const Bytes* m : {&a, &keepAlive, &b}) stream.insert(stream.end(), m->begin(), m->end());

  // Chunks of 1, 3 and 7 bytes split headers and word counts across appends; 16 bytes and the
  // whole stream cover aligned and single appends.
  for (const std::size_t chunk : {std::size_t{1}, std::size_t{3}, std::size_t{7}, std::size_t{16}, stream.size()}) {
    SCOPED_TRACE(chunk);
    StreamFramer framer;
    std::vector<Bytes> got;
    for (std::size_t at = 0; at < stream.size(); at += chunk) {
      framer.Append(std::span(stream).subspan(at, std::min(chunk, stream.size() - at)));
      // After each append, every complete frame is drained: Peek gives the front frame's length,
      // Front views those bytes and Consume drops them, so the next Peek sees the following frame.
      for (auto next = framer.Peek(512); next.status == StreamFramer::Status::kComplete; next = framer.Peek(512)) {
        const auto m = framer.Front(next.length);
        got.emplace_back(m.begin(), m.end());
        framer.Consume(next.length);
      }
    }
    EXPECT_EQ(got, (std::vector<Bytes>{a, keepAlive, b}));
    // Nothing may be left buffered once all three frames are taken.
    EXPECT_EQ(framer.Buffered(), 0u);
  }
}

TEST(StreamFramerTest, TooLongMessageIsReportedAtOnceAndSkippedAsItArrives) {
  // At 600 bytes this message is longer than the 512-byte limit passed to Peek.
  const Bytes big = Message(kPrinterReply, kReplyStatus, 600);
  const Bytes next = Message(kSessionReply, kJobGoAhead, 16);
  StreamFramer framer;
  // Only 20 bytes arrive, enough for the header, so the framer must judge the length from the word
  // count without waiting for the body.
  framer.Append(std::span(big).first(20));
  const auto peek = framer.Peek(512);
  ASSERT_EQ(peek.status, StreamFramer::Status::kTooLong);
  EXPECT_EQ(peek.length, 600u);
  // Skip discards 600 bytes while only 20 are buffered, so the other 580 must be dropped as they
  // arrive later.
  framer.Skip(peek.length);
  EXPECT_EQ(framer.Peek(512).status, StreamFramer::Status::kNeedMore);
  Bytes rest(big.begin() + 20, big.end());
  rest.insert(rest.end(), next.begin(), next.end());
  // The dropped tail and the next message come in one append; only the next message may remain.
  framer.Append(rest);
  const auto after = framer.Peek(512);
  ASSERT_EQ(after.status, StreamFramer::Status::kComplete);
  EXPECT_EQ(Bytes(framer.Front(16).begin(), framer.Front(16).end()), next);
}

TEST(StreamFramerTest, HugeDeclaredLengthDoesNotOverflow) {
  StreamFramer framer;
  // A word count of 0xFFFFFFFF gives a frame length of 8 + 4 × words = 17,179,869,188, which must
  // come out exact rather than wrapped to a small number.
  const Bytes header = {kPrinterReply, 0, 6, 0, 0xFF, 0xFF, 0xFF, 0xFF};
  framer.Append(header);
  const auto peek = framer.Peek(512);
  EXPECT_EQ(peek.status, StreamFramer::Status::kTooLong);
  EXPECT_EQ(peek.length, 8ull + 4ull * 0xFFFFFFFFull);
}

// One row of the classification table; kind and bodyLength are only checked for rows that are not
// malformed.
struct ReplyCase {
  const char* what;
  Bytes message;
  NetResult result;
  ReplyKind kind;
  std::size_t bodyLength;
};

TEST(ReplyTest, ClassificationTable) {
  // One item in the id, size, value length and value form used by setting, property and status
  // bodies.
  const Bytes items = {20, 2, 1, 0};
  // The rows set out the rules. An error reply must have no body, and an unknown code or a request
  // class is malformed. A nonzero error word on a setting reply gives kNetReplyStatusSet, a device
  // reply body of unknown form is malformed, and the identity row's 72 bytes give a 56-byte body.
  const ReplyCase cases[] = {
      {"error reply", Message(kPrinterReply, kReplyError, 16, 0x062800), kNetPrinterError, ReplyKind::kHeaderOnly, 0},
      {"error reply with a body", Message(kPrinterReply, kReplyError, 20, 0x062800), kNetMalformedReply,
       ReplyKind::kHeaderOnly, 0},
      {"go ahead", Message(kSessionReply, kJobGoAhead, 16), kNetSuccess, ReplyKind::kHeaderOnly, 0},
      {"setting reply, status set", Message(kPrinterReply, kReplySetting, 20, 7, 1, items), kNetReplyStatusSet,
       ReplyKind::kSetting, 4},
      {"property reply", Message(kPrinterReply, kReplyProperty, 20, 0, 1, items), kNetSuccess, ReplyKind::kProperty, 4},
      {"status reply", Message(kPrinterReply, kReplyStatus, 20, 0, 1, items), kNetSuccess, ReplyKind::kStatus, 4},
      {"card position", Message(kPrinterReply, kReplyDeviceCommand, 24, 0, 1, {1, 0, 0, 4}), kNetSuccess,
       ReplyKind::kCardPosition, 8},
      {"device reply of unknown body", Message(kPrinterReply, kReplyDeviceCommand, 20, 0, 1, {9}),
       kNetMalformedReply, ReplyKind::kHeaderOnly, 0},
      {"queue status", Message(kSessionReply, kQueueStatusReply, 20), kNetSuccess, ReplyKind::kQueueStatus, 4},
      {"identity", Message(kSessionReply, kIdentityReply, 72), kNetSuccess, ReplyKind::kIdentity, 56},
      {"session reply of unknown code", Message(kSessionReply, 9, 20), kNetMalformedReply, ReplyKind::kHeaderOnly, 0},
      {"printer reply of unknown code", Message(kPrinterReply, 7, 20), kNetMalformedReply, ReplyKind::kHeaderOnly, 0},
      {"request class", Message(kSessionRequest, kKeepAlive, 16), kNetMalformedReply, ReplyKind::kHeaderOnly, 0},
      {"15 bytes", Bytes(15, kSessionReply), kNetMalformedReply, ReplyKind::kHeaderOnly, 0},
  };
  for (const ReplyCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh, zeroed output for each row, so bytes left by an earlier row cannot match.
    std::array<std::uint8_t, kMaxReplyBody> body{};
    const ClassifiedReply reply = ClassifyReply(c.message, body);
    EXPECT_EQ(reply.result, c.result);
    // For malformed replies only the result is checked; otherwise the bytes after the header must
    // reach the output unchanged.
    if (c.result != kNetMalformedReply) {
      EXPECT_EQ(reply.kind, c.kind);
      EXPECT_EQ(reply.bodyLength, c.bodyLength);
      EXPECT_TRUE(std::equal(c.message.begin() + kHeaderSize, c.message.end(), body.begin()));
    }
    // Header fields are read for any message with a full header and a reply class, even when it is
    // then judged malformed; the request-class row and the 15-byte row are excluded.
    if (c.message.size() >= kHeaderSize && (c.message[0] == kPrinterReply || c.message[0] == kSessionReply)) {
      EXPECT_TRUE(reply.headerRead);
      EXPECT_EQ(reply.errorWord, be::Load<std::uint32_t>(c.message, kErrorWordOffset));
      EXPECT_EQ(reply.requestId, be::Load<std::uint32_t>(c.message, kRequestIdOffset));
    }
  }
}

TEST(ReplyTest, TracksAreDecodedPerCodeAndStopAtTheBodyEnd) {
  // Body: 8, 0, track count 3; code 22 "!"; code 52 0x05; code 23 0xC1; then a
  // track whose length runs past the body.
  const Bytes body = {8, 0, 4, kTrack1SixBit, 1, 0x21, kTrack3Bcd, 1, 0x05, kTrack1SevenBit, 1, 0xC1,
                      kTrack2Bcd, 9, 0x01};
  // kHeaderSize + 16 makes a 16-byte body: the 15 bytes given plus one zero byte at its end.
  Bytes wire = Message(kPrinterReply, kReplyDeviceCommand, kHeaderSize + 16, 0, 1, body);
  std::array<std::uint8_t, kMaxReplyBody> out{};
  // Track data is decoded in place: each data byte stays at its own offset in out and is converted
  // according to the track code in front of it.
  const ClassifiedReply reply = ClassifyReply(wire, out);
  ASSERT_EQ(reply.result, kNetSuccess);
  ASSERT_EQ(reply.kind, ReplyKind::kMagneticTracks);
  EXPECT_EQ(out[5], 'A');
  EXPECT_EQ(out[8], '5');
  EXPECT_EQ(out[11], 'A');
  EXPECT_EQ(out[14], '1');
  EXPECT_EQ(out[15], 0x30);  // the padding byte is inside the body and decoded as track 2
}

TEST(AnnouncementTest, NamesAreCutZeroFilledAndUnterminatedWhenFull) {
  struct Case {
    std::size_t userLength, documentLength;
  };
  // 3/3 is short, 16/32 fills both fields exactly, and 20/40 and 40/20 overflow one field or both.
  for (const Case c : {Case{3, 3}, Case{16, 32}, Case{20, 40}, Case{40, 20}}) {
    SCOPED_TRACE(testing::Message() << c.userLength << "/" << c.documentLength);
    std::u16string user, document;
    for (std::size_t i = 0; i < c.userLength; ++i) user += static_cast<char16_t>(u'a' + i % 26);
    // Document units start at U+3042, so both bytes of each unit matter to the comparison.
    for (std::size_t i = 0; i < c.documentLength; ++i) document += static_cast<char16_t>(u'\u3042' + i);
    const AnnouncementMessage m = BuildAnnouncement(0xA1B2C3D4, {126, 11, 31, 23, 59, 58}, user, document);
    // The first 16 bytes are the same whatever the names and their lengths.
    EXPECT_EQ(Bytes(m.begin(), m.begin() + 16),
              (Bytes{0xF2, 0, 3, 0, 0, 0, 0, 29, 0, 0, 0, 2, 0x99, 0x99, 0x99, 0x99}));
    // The job number and the six time values appear as given, the number in big-endian order,
    // followed by two zero bytes.
    EXPECT_EQ(Bytes(m.begin() + 16, m.begin() + 28), (Bytes{0xA1, 0xB2, 0xC3, 0xD4, 126, 11, 31, 23, 59, 58, 0, 0}));
    const auto field = [&](std::size_t offset, std::size_t units) {
      std::u16string text;
      // Each name unit is read low byte first.
      for (std::size_t i = 0; i < units; ++i) text += static_cast<char16_t>(m[offset + 2 * i] | m[offset + 2 * i + 1] << 8);
      return text;
    };
    // The expected fields are the names cut to 16 or 32 units and zero-filled; a name that fills
    // its field gets no terminator.
    std::u16string expectedUser = user.substr(0, 16);
    expectedUser.resize(16, u'\0');
    std::u16string expectedDocument = document.substr(0, 32);
    expectedDocument.resize(32, u'\0');
    EXPECT_EQ(field(kAnnouncementUserOffset, 16), expectedUser);
    EXPECT_EQ(field(kAnnouncementDocumentOffset, 32), expectedDocument);
    // Parsing drops the zero fill, so a full field still yields all 16 or 32 units.
    const auto parsed = ParseAnnouncement(m);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->userName, user.substr(0, 16));
    EXPECT_EQ(parsed->documentName, document.substr(0, 32));
  }
}

TEST(JobAuthorisationTest, EveryInputMatters) {
  const std::array<std::uint8_t, 4> local{127, 0, 0, 1};
  const SessionValue session{0x12, 0x34, 0x56, 0x78};
  const std::uint32_t base = ComputeJobAuthorisation(local, session);
  // The same inputs must give the same value.
  EXPECT_EQ(base, ComputeJobAuthorisation(local, session));
  // Each of the 32 single-bit flips in the local address, and each of the 32 in the session value,
  // must change the result.
  for (int i = 0; i < 4; ++i) {
    for (int bit = 0; bit < 8; ++bit) {
      auto otherLocal = local;
      otherLocal[i] ^= static_cast<std::uint8_t>(1 << bit);
      auto otherSession = session;
      otherSession[i] ^= static_cast<std::uint8_t>(1 << bit);
      EXPECT_NE(ComputeJobAuthorisation(otherLocal, session), base);
      EXPECT_NE(ComputeJobAuthorisation(local, otherSession), base);
    }
  }
}

TEST(PrinterRecordTest, NameAndAddressWithinTheirFields) {
  PrinterRecord record;
  record.SetName("PRINTER-NAME-TOO-LONG");
  record.SetAddress({192, 168, 0, 9});
  // The name field takes 10 characters, so the longer name is cut.
  EXPECT_EQ(record.Name(), "PRINTER-NA");
  // The address occupies bytes 24 to 27 in the order given, and byte 28 after it stays zero.
  EXPECT_EQ(record.bytes()[24], 192);
  EXPECT_EQ(record.bytes()[27], 9);
  EXPECT_EQ(record.bytes()[13], 0);
  EXPECT_EQ(record.bytes()[28], 0);
  // A shorter name replaces the whole earlier one, with no leftover characters, and leaves the
  // address as it was.
  record.SetName("ZK");
  EXPECT_EQ(record.Name(), "ZK");
  EXPECT_EQ(record.Address(), (Ipv4Octets{192, 168, 0, 9}));
}

}  // namespace
}  // namespace zk::net
