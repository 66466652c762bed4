// The readers of what the printer sends back: the family check of the
// INQUIRY data, the status log page, a magnetic record and the tracks reply.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "printeraccess/common/mode_pages.h"
#include "printeraccess/usblib/data_in.h"

namespace zk::usb {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Builds INQUIRY data of kInquirySize spaces with the product name copied in at the product
// offset, so the rest of the product field stays space-padded.
Bytes Inquiry(const std::string& product) {
  Bytes data(printer::kInquirySize, ' ');
  std::copy(product.begin(), product.end(), data.begin() + printer::kInquiryProductOffset);
  return data;
}

// The rejected names show that the match is case-sensitive and starts at the first byte of the
// product field: "zk-710" and " ZK" fail, and so does a lone "Z".
TEST(DataIn, FamilyPrefixes) {
  for (const char* product : {"ZK-710", "SR200", "QM-1", "VKT 5"}) EXPECT_TRUE(IsFamilyPrinter(Inquiry(product))) << product;
  for (const char* product : {"VK-1", "zk-710", " ZK", "Z"}) EXPECT_FALSE(IsFamilyPrinter(Inquiry(product))) << product;
  EXPECT_FALSE(IsFamilyPrinter(Bytes(17, 'Z')));  // one byte of text only
}

TEST(DataIn, StatusLogPage) {
  Bytes page(printer::kStatusLogPageSize, 0);
  // Byte 32 carries the printer's condition; any value other than 255 comes back as the condition
  // with a success result.
  page[32] = 7;
  EXPECT_EQ(StatusFromLogPage(page).condition, 7);
  EXPECT_EQ(StatusFromLogPage(page).error, kResultSuccess);
  // With 255 at byte 32, bytes 33 to 35 are read as one sense value: 0x02, 0xD3, 0x00 give
  // 0x02D300.
  page[32] = 255, page[33] = 0x02, page[34] = 0xD3, page[35] = 0x00;
  // Taken whole as a sense error, not folded into try again.
  EXPECT_EQ(StatusFromLogPage(page).error, SenseError(0x02D300));
  // A page of 35 bytes has no byte 35, so it is refused as an invalid argument rather than read
  // short.
  EXPECT_EQ(StatusFromLogPage(Bytes(35, 0)).error, kLibraryInvalidArgument);
}

TEST(DataIn, MagneticRecordEndsAtTheFirstFF) {
  // The high bit is dropped from each byte (0xC1 becomes 0x41, 0xB0 becomes 0x30), and the 0x43
  // after the 0xFF is never read.
  EXPECT_EQ(MagneticRecord(Bytes{0xC1, 0x42, 0xFF, 0x43}), (Bytes{0x41, 0x42}));
  EXPECT_EQ(MagneticRecord(Bytes(69, 0xB0)), Bytes(69, 0x30));
}

TEST(DataIn, TracksReply) {
  const std::array<TrackWanted, 3> all{{{166, 76}, {180, 37}, {196, 104}}};
  struct Case {
    const char* what;
    Bytes reply;
    std::array<TrackWanted, 3> wanted;
    ResultCode result;
    std::array<std::string, 3> tracks;
  };
  // Each block is a track id, a count and that many bytes. A wrong id empties only its own track
  // and fails the result. A count above the wanted limit is cut to the limit, and one running past
  // the reply keeps what is there. A {0, 0} entry asks for no track, while a wanted track with no
  // block fails the result.
  const Case cases[] = {
      {"all three", {166, 2, 0x21, 0x22, 180, 1, 0x05, 196, 2, 0x01, 0xFF}, all, kResultSuccess, {"AB", "5", "1\xFF"}},
      {"track 1 mismatch, the rest decoded", {167, 1, 0x41, 180, 1, 0x05, 196, 1, 0x02}, all, kLibraryInvalidArgument,
       {"", "5", "2"}},
      {"track 3 mismatch", {166, 1, 0x21, 180, 1, 0x05, 199, 1, 0x02}, all, kLibraryInvalidArgument, {"A", "5", ""}},
      {"count past the limit is cut", {180, 3, 0x01, 0x02, 0x03}, {{{0, 0}, {180, 2}, {0, 0}}}, kResultSuccess,
       {"", "12", ""}},
      {"count past the reply", {166, 9, 0x21}, {{{166, 76}, {0, 0}, {0, 0}}}, kResultSuccess, {"A", "", ""}},
      {"reply too short", {166, 1, 0x21}, all, kLibraryInvalidArgument, {"A", "", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TracksReply decoded = DecodeTracksReply(c.reply, c.wanted);
    EXPECT_EQ(decoded.result, c.result);
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(std::string(decoded.tracks[i].characters.begin(), decoded.tracks[i].characters.end()), c.tracks[i]);
    }
  }
}

}  // namespace
}  // namespace zk::usb
