/*
 * Checks that SpoolWriter turns each record into sink calls as a reader expects. A record with a
 * payload goes out as two calls: first the encoded header, then the caller's own payload span, not
 * copied. A record with no payload goes out as a single header call. The typed writers produce the
 * same bytes as their codecs, a record a reader would reject reaches the sink not at all, and a
 * sink that returns false makes the write return false.
 */
#include "spoolstream/spool_writer.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/spoolstream/test_stream.h"

namespace zk::spool {
namespace {

using test::Bytes;

// Copies every sink call as it came (a span is valid only during the call)
// and keeps where its bytes were.
struct RecordingSink {
  // One copy per sink call, in call order, so tests can check how a record was split.
  std::vector<Bytes> calls;
  // The span's data pointer per call, used to prove the payload was passed through rather than
  // copied.
  std::vector<const std::uint8_t*> where;
  // All calls joined, for tests that only check the byte stream.
  Bytes bytes;
  // Index of the call to refuse; -1 never equals calls.size(), so by default every call succeeds.
  int failAtCall = -1;

  ByteSink Sink() {
    return [this](std::span<const std::uint8_t> part) {
      // Checked before recording, so the refused call leaves no trace in calls, where or bytes.
      if (static_cast<int>(calls.size()) == failAtCall) return false;
      calls.emplace_back(part.begin(), part.end());
      where.push_back(part.data());
      bytes.insert(bytes.end(), part.begin(), part.end());
      return true;
    };
  }
};

TEST(SpoolWriter, HeaderThenPayloadPassedThroughUncopied) {
  RecordingSink sink;
  SpoolWriter writer(sink.Sink());
  const Bytes plane = test::PatternPlane(1);
  // The expected header below carries 0x0102 for {filmPanelMode 2, positionCode 1}: the mode in
  // the second byte, the position code in the low byte.
  const std::uint32_t parameter = EncodeOverlayParameter({.filmPanelMode = 2, .positionCode = 1});

  ASSERT_TRUE(writer.WriteRecord(SpoolRecordType::REC_PLANE_OVERLAY, plane, parameter));

  ASSERT_EQ(sink.calls.size(), 2u);
  EXPECT_EQ(sink.calls[0], test::RawHeader(test::Raw(SpoolRecordType::REC_PLANE_OVERLAY), kPlaneBytes, 0x0102));
  // Same address as the caller's buffer, which shows the writer handed the span on without
  // copying.
  EXPECT_EQ(sink.where[1], plane.data());
  EXPECT_EQ(sink.calls[1], plane);
}

TEST(SpoolWriter, RecordsWithoutPayloadAreOneHeader) {
  RecordingSink sink;
  SpoolWriter writer(sink.Sink());
  ASSERT_TRUE(writer.WriteEndOfSide());
  ASSERT_TRUE(writer.WriteEndOfJob());
  // End-of-side (0xF3) and end-of-job (0xF5) are bare headers with length 0.
  Bytes expected = test::RawHeader(0xF3, 0);
  test::Append(expected, test::RawHeader(0xF5, 0));
  EXPECT_EQ(sink.bytes, expected);
  // Two calls for two records: a zero-length payload adds no empty sink call.
  EXPECT_EQ(sink.calls.size(), 2u);
}

TEST(SpoolWriter, TypedRecordsUseTheirCodecs) {
  RecordingSink sink;
  SpoolWriter writer(sink.Sink());
  const JobParameters job{.copies = 3, .sideMode = 32, .jobHeaderByte = 240};
  const PrinterSettingItem items[] = {{70, 1}, {77, 7}};
  const FileErrorReport report{.errorCode = ERR_UV_OPEN, .path = u"C:\\uv.bmp"};
  ASSERT_TRUE(writer.WriteJobHeader(job));
  ASSERT_TRUE(writer.WritePrinterSettings(items));
  ASSERT_TRUE(writer.WriteFileError(report));

  // The job header's payload is 20 bytes.
  Bytes expected = test::RawHeader(0x01, 20);
  test::Append(expected, EncodeJobParameters(job));
  test::Append(expected, test::RawHeader(0xC0, 8));
  // Each settings item takes four bytes, so two items give the payload length 8 in the header
  // above.
  test::Append(expected, Bytes{70, 2, 1, 1, 77, 2, 1, 7});
  // A file-error payload has the fixed length 1028, whatever the path's length.
  test::Append(expected, test::RawHeader(0xD0, 1028));
  // The codec returns an optional; it holds a value here because the path fits.
  test::Append(expected, *EncodeFileErrorReport(report));
  EXPECT_EQ(sink.bytes, expected);
}

TEST(SpoolWriter, RefusesRecordsAReaderWouldReject) {
  RecordingSink sink;
  SpoolWriter writer(sink.Sink());
  const Bytes plane(kPlaneBytes);
  using T = SpoolRecordType;

  // 0x85 is not a known record type.
  EXPECT_FALSE(writer.WriteRecord(static_cast<T>(0x85), {}));
  // A plane must be exactly kPlaneBytes long; one byte short is refused.
  EXPECT_FALSE(writer.WriteRecord(T::REC_PLANE_Y, std::span(plane).first(kPlaneBytes - 1)));
  // A job header needs its full 20 bytes.
  EXPECT_FALSE(writer.WriteRecord(T::REC_JOB_HEADER, std::span(plane).first(19)));
  EXPECT_FALSE(writer.WriteRecord(T::REC_MAG_JIS, Bytes(kMaxDataPayload + 1)));
  EXPECT_FALSE(writer.WriteRecord(T::REC_PLANE_Y, plane, 1));  // parameter: overlay only
  // An empty settings list is refused, as is one longer than kMaxPrinterSettingItems.
  EXPECT_FALSE(writer.WritePrinterSettings({}));
  EXPECT_FALSE(writer.WritePrinterSettings(std::vector<PrinterSettingItem>(kMaxPrinterSettingItems + 1)));
  // A 261-character path does not fit the fixed file-error payload.
  EXPECT_FALSE(writer.WriteFileError({.errorCode = ERR_LUT_OPEN, .path = std::u16string(261, u'x')}));
  // Not one refused record reached the sink, not even its header.
  EXPECT_TRUE(sink.calls.empty());

  // Exactly kMaxPrinterSettingItems is still accepted.
  EXPECT_TRUE(writer.WritePrinterSettings(std::vector<PrinterSettingItem>(kMaxPrinterSettingItems)));
  EXPECT_TRUE(writer.WriteRecord(T::REC_MAG_JIS, Bytes(200)));  // escapes pass data of any length
}

TEST(SpoolWriter, SinkFailureIsReported) {
  // Call 0 is the header and call 1 the payload, so both failure points are covered.
  for (const int failAt : {0, 1}) {
    RecordingSink sink;
    sink.failAtCall = failAt;
    SpoolWriter writer(sink.Sink());
    EXPECT_FALSE(writer.WriteRecord(SpoolRecordType::REC_MAG_TRACK2, Bytes{'1', '2'})) << failAt;
  }
}

}  // namespace
}  // namespace zk::spool
