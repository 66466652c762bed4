/*
 * Tests SpoolReader, which takes a spool stream in pieces of any size: a full two-sided job is
 * written with SpoolWriter, fed back through Next in fixed or random chunk sizes, and every
 * yielded record's header, payload and offset must match what was written. Next consumes bytes
 * from the span it is given and hands out record views that ReadInChunks copies at once. Other
 * tests check the payload length allowed for each type, that an unknown type or a first record
 * other than the job header stops the reader once its type word is in, and the errors Finish
 * reports for a cut stream.
 */
#include "spoolstream/spool_reader.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "spoolstream/spool_writer.h"
#include "tests/spoolstream/test_stream.h"

namespace zk::spool {
namespace {

using test::Bytes;
using test::Raw;
using T = SpoolRecordType;

// One record as expected or as read: its decoded header, a copy of its payload and the stream
// offset of its header, compared field by field.
struct CopiedRecord {
  SpoolRecordHeader header;
  Bytes payload;
  std::uint64_t offset = 0;
  friend bool operator==(const CopiedRecord&, const CopiedRecord&) = default;
};

// A two-sided job as the driver writes it, and the records it holds.
struct Job {
  Bytes stream;
  std::vector<CopiedRecord> records;
};

// Notes, before each write, the offset at which the record's header will start, so the expected
// list lines up with what the reader yields; the job mixes data records of many sizes, one of them
// empty, two sides each closed by REC_END_OF_SIDE, and a closing REC_END_OF_JOB.
Job MakeFullJob() {
  Job job;
  // The writer's sink may be handed a record in several parts; each part is appended and accepted.
  SpoolWriter writer([&job](std::span<const std::uint8_t> part) {
    job.stream.insert(job.stream.end(), part.begin(), part.end());
    return true;
  });
  auto add = [&](T type, const Bytes& payload, std::uint32_t parameter = 0) {
    const std::uint64_t offset = job.stream.size();
    ASSERT_TRUE(writer.WriteRecord(type, payload, parameter)) << SpoolRecordTypeName(type);
    job.records.push_back({{.type = type, .payloadLength = static_cast<std::uint32_t>(payload.size()),
                            .parameter = parameter},
                           payload,
                           offset});
  };
  const auto jobParameters = EncodeJobParameters(
      {.copies = 2, .sideMode = 33, .jobHeaderByte = 240, .magneticOption = 16, .icOption = 49, .flags = 0x1001});
  Bytes settings;
  // Eleven items, 200 to 210, of four bytes each make a 44-byte settings payload.
  for (std::uint8_t item = 200; item <= 210; ++item) test::Append(settings, EncodePrinterSettingItem({item, 1}));
  // The path is short enough to encode, so the optional is taken without a check.
  const auto fileError = *EncodeFileErrorReport({.errorCode = ERR_UV_FORMAT, .path = u"C:\\overlay.bmp"});

  add(T::REC_JOB_HEADER, Bytes(jobParameters.begin(), jobParameters.end()));
  add(T::REC_CONTACTLESS_IC, test::RawRecord(0x21, 300));
  add(T::REC_MAG_JIS, Bytes(69, 0x0E));
  add(T::REC_MAG_TRACK1, Bytes{'%', 'A', 'B', '?'});
  add(T::REC_MAG_EXTRA, Bytes{});
  add(T::REC_USER_HOOK, test::RawRecord(0x60, 5000));  // longer than a 4096-byte chunk
  add(T::REC_PRINTER_SETTINGS, settings);
  add(T::REC_PLANE_Y, test::PatternPlane(1));
  add(T::REC_PLANE_OVERLAY, test::PatternPlane(2), EncodeOverlayParameter({1, 2}));
  add(T::REC_END_OF_SIDE, {});
  add(T::REC_PRINTER_SETTINGS, settings);
  add(T::REC_FILE_ERROR, Bytes(fileError.begin(), fileError.end()));
  add(T::REC_PLANE_K, test::PatternPlane(3));
  add(T::REC_END_OF_SIDE, {});
  add(T::REC_END_OF_JOB, {});
  return job;
}

// Built once on first use and shared by every test, which only read it.
const Job& FullJob() {
  static const Job job = MakeFullJob();
  return job;
}

// Feeds the stream in chunks of the sizes given by nextSize and copies out
// every record while it is valid.
template <typename NextSize>
std::vector<CopiedRecord> ReadInChunks(SpoolReader& reader, std::span<const std::uint8_t> stream,
                                       NextSize nextSize) {
  std::vector<CopiedRecord> records;
  // Each pass takes the next chunk, shorter at the stream's end, and drains it with Next until
  // Next yields nothing.
  while (!stream.empty()) {
    auto chunk = stream.first(std::min(nextSize(), stream.size()));
    stream = stream.subspan(chunk.size());
    while (auto record = reader.Next(chunk)) {
      records.push_back({record->header, Bytes(record->payload.begin(), record->payload.end()), record->offset});
    }
    // Bytes are left in a chunk only when the reader has failed; otherwise Next takes every byte
    // and keeps a partial record inside the reader.
    EXPECT_TRUE(chunk.empty() || reader.error());
  }
  return records;
}

struct ChunkPlan {
  std::string name;
  std::size_t size;       // 0: random sizes
  std::uint32_t seed = 0;
};

class SpoolReaderRoundTrip : public testing::TestWithParam<ChunkPlan> {};

TEST_P(SpoolReaderRoundTrip, YieldsEveryRecordOfAFullJob) {
  const Job& job = FullJob();
  const ChunkPlan& plan = GetParam();
  // A fixed seed makes each random plan repeat the same sizes on every run.
  std::mt19937 random(plan.seed);
  std::uniform_int_distribution<std::size_t> randomSize(1, 100'000);
  SpoolReader reader;

  // Size 1 splits every header and payload across calls, 4096 splits the 5000-byte REC_USER_HOOK
  // payload, and random sizes up to 100,000 put several records in one chunk.
  const auto records = ReadInChunks(reader, job.stream, [&] { return plan.size ? plan.size : randomSize(random); });

  // After the last byte nothing is left half-read and every byte has been counted.
  EXPECT_EQ(reader.Finish(), std::nullopt);
  EXPECT_EQ(reader.bytesConsumed(), job.stream.size());
  ASSERT_EQ(records.size(), job.records.size());
  for (std::size_t i = 0; i < records.size(); ++i) {
    EXPECT_EQ(records[i], job.records[i]) << "record " << i << " " << SpoolRecordTypeName(job.records[i].header.type);
  }
}

INSTANTIATE_TEST_SUITE_P(Chunks, SpoolReaderRoundTrip,
                         testing::Values(ChunkPlan{"1", 1}, ChunkPlan{"7", 7}, ChunkPlan{"20", 20},
                                         ChunkPlan{"4096", 4096}, ChunkPlan{"Random1", 0, 1},
                                         ChunkPlan{"Random2", 0, 2}, ChunkPlan{"Random3", 0, 3}),
                         [](const auto& p) { return p.param.name; });

// Read in one piece, the payloads point into the caller's own buffer rather than into copies;
// empty payloads are skipped since their data pointer says nothing.
TEST(SpoolReader, RecordsWholeInTheChunkAreYieldedInPlace) {
  const Job& job = FullJob();
  const auto* begin = job.stream.data();
  const auto* end = begin + job.stream.size();
  std::size_t count = 0;
  const auto error = ReadSpoolStream(job.stream, [&](const SpoolRecordView& record) {
    ++count;
    if (!record.payload.empty()) {
      EXPECT_GE(record.payload.data(), begin);
      EXPECT_LE(record.payload.data() + record.payload.size(), end);
    }
  });
  EXPECT_EQ(error, std::nullopt);
  EXPECT_EQ(count, job.records.size());
}

struct LimitCase {
  const char* name;
  std::uint32_t type;
  std::uint32_t length;
  bool allowed;
};

class SpoolReaderLimits : public testing::TestWithParam<LimitCase> {};

// Each case puts one record of the tested type after a job header, or alone when the type is the
// job header itself, and reads it in 3000-byte chunks.
TEST_P(SpoolReaderLimits, EnforcesThePayloadLengthOfEachType) {
  const LimitCase& c = GetParam();
  const bool isJobHeader = c.type == Raw(T::REC_JOB_HEADER);
  Bytes stream = isJobHeader ? Bytes{} : test::JobHeaderRecord();
  const std::uint64_t offset = stream.size();
  // A refused record comes with a few payload bytes only: its header alone
  // must stop the reader.
  test::Append(stream, c.allowed ? test::RawRecord(c.type, c.length) : test::RawRecord(c.type, 8));
  // The record's own header, written for 8 bytes, is replaced by one claiming c.length, so for
  // PlaneHuge the header claims 0xFFFFFFFF while 8 payload bytes follow.
  if (!c.allowed) {
    const auto header = test::RawHeader(c.type, c.length);
    std::copy(header.begin(), header.end(), stream.begin() + static_cast<std::ptrdiff_t>(offset));
  }

  SpoolReader reader;
  const auto records = ReadInChunks(reader, stream, [] { return std::size_t{3000}; });
  const auto error = reader.Finish();

  if (c.allowed) {
    EXPECT_EQ(error, std::nullopt);
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records.back().header.payloadLength, c.length);
    EXPECT_EQ(records.back().payload.size(), c.length);
  } else {
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind, SpoolErrorKind::kBadPayloadLength);
    EXPECT_EQ(error->offset, offset);
    EXPECT_EQ(Raw(error->type), c.type);
    EXPECT_EQ(error->payloadLength, c.length);
    // Only the job header ahead of the refused record is yielded, and none when the refused record
    // is itself the job header.
    EXPECT_EQ(records.size(), isJobHeader ? 0u : 1u);
    // The refused header is consumed but none of its payload: after the 40-byte job header record
    // that is 40 + kSpoolRecordHeaderSize.
    EXPECT_EQ(reader.bytesConsumed(), offset + kSpoolRecordHeaderSize);
  }
}

// Each limit is probed at, just over and just under it: the job header takes exactly 20 bytes,
// settings whole 4-byte items up to 92, file errors exactly 1028, planes exactly kPlaneBytes, end
// records none, and data records 0 to kMaxDataPayload.
INSTANTIATE_TEST_SUITE_P(
    Types, SpoolReaderLimits,
    testing::Values(LimitCase{"JobHeaderExact", 0x01, 20, true}, LimitCase{"JobHeaderOver", 0x01, 21, false},
                    LimitCase{"JobHeaderUnder", 0x01, 19, false},
                    LimitCase{"DataAtLimit", 0x60, kMaxDataPayload, true},
                    LimitCase{"DataOverLimit", 0x60, kMaxDataPayload + 1, false},
                    LimitCase{"DataEmpty", 0x42, 0, true},
                    LimitCase{"PlaneExact", 0x82, kPlaneBytes, true},
                    LimitCase{"PlaneOver", 0x82, kPlaneBytes + 1, false},
                    LimitCase{"PlaneUnder", 0x88, kPlaneBytes - 1, false},
                    LimitCase{"PlaneHuge", 0x84, 0xFFFFFFFFu, false},
                    LimitCase{"SettingsAtLimit", 0xC0, 92, true},
                    LimitCase{"SettingsOverLimit", 0xC0, 96, false},
                    LimitCase{"SettingsPartItem", 0xC0, 10, false},
                    LimitCase{"FileErrorExact", 0xD0, 1028, true},
                    LimitCase{"FileErrorOver", 0xD0, 1029, false},
                    LimitCase{"EndOfJobEmpty", 0xF5, 0, true},
                    LimitCase{"EndOfSideWithPayload", 0xF3, 1, false}),
    [](const auto& p) { return std::string(p.param.name); });

// The job header fills bytes 0 to 39, so with one byte fed at a time the error appears only after
// the 44th byte completes the type word 0x85, and it is placed at offset 40.
TEST(SpoolReader, UnknownTypeFailsAsSoonAsItsTypeWordIsIn) {
  Bytes stream = test::JobHeaderRecord();
  test::Append(stream, test::RawRecord(0x85, 4));
  SpoolReader reader;
  std::span<const std::uint8_t> input(stream);

  for (std::size_t fed = 0; fed < 44; ++fed) {
    ASSERT_FALSE(reader.error()) << fed;
    auto one = input.subspan(fed, 1);
    reader.Next(one);
  }
  ASSERT_TRUE(reader.error());
  EXPECT_EQ(*reader.error(), (SpoolError{.kind = SpoolErrorKind::kUnknownType, .offset = 40, .type = T{0x85}}));

  // Broken for good: nothing more is taken.
  auto rest = input.subspan(44);
  // A failed reader yields nothing and leaves the span untouched, and Finish repeats the stored
  // error.
  EXPECT_FALSE(reader.Next(rest));
  EXPECT_EQ(rest.size(), stream.size() - 44);
  EXPECT_EQ(reader.Finish(), reader.error());
}

TEST(SpoolReader, TruncatedStreamIsReportedAtTheEnd) {
  Bytes stream = test::JobHeaderRecord();           // 0..39
  test::Append(stream, test::RawRecord(0x42, 10));  // 40..69
  test::Append(stream, test::RawRecord(0xF5, 0));   // 70..89
  struct Cut {
    std::size_t at;
    std::optional<SpoolError> error;
  };
  // The type is reported once its four bytes are in, the payload length only once the whole
  // 20-byte header is in; both stay zero before that.
  const auto truncated = [](std::uint64_t offset, std::uint64_t received, T type = T{},
                            std::uint32_t length = 0) {
    return SpoolError{.kind = SpoolErrorKind::kTruncated, .offset = offset, .type = type,
                      .payloadLength = length, .bytesReceived = received};
  };
  // At a record boundary (0, 70, 90) Finish reports nothing, even for an empty stream; inside a
  // record it gives the record's start and the bytes that arrived, e.g. a cut at 65 has 25 bytes
  // of the record at 40, 20 of header and 5 of payload.
  const Cut cuts[] = {
      {0, std::nullopt},
      {10, truncated(0, 10, T::REC_JOB_HEADER)},
      {43, truncated(40, 3)},
      {44, truncated(40, 4, T::REC_MAG_TRACK2)},
      {60, truncated(40, 20, T::REC_MAG_TRACK2, 10)},
      {65, truncated(40, 25, T::REC_MAG_TRACK2, 10)},
      {70, std::nullopt},
      {89, truncated(70, 19, T::REC_END_OF_JOB)},
      {90, std::nullopt},
  };
  for (const Cut& cut : cuts) {
    SpoolReader reader;
    ReadInChunks(reader, std::span(stream).first(cut.at), [] { return std::size_t{3}; });
    EXPECT_EQ(reader.Finish(), cut.error) << "cut at " << cut.at;
  }
  EXPECT_EQ(DescribeSpoolError(truncated(40, 25, T::REC_MAG_TRACK2, 10)),
            "at offset 40: the stream ends inside REC_MAG_TRACK2 (5 of 10 payload bytes)");
  EXPECT_EQ(DescribeSpoolError(truncated(40, 3)),
            "at offset 40: the stream ends inside a record header (3 of 20 bytes)");
}

// Each first record is refused at offset 0 once its four type bytes are in; 0xF5 gets an empty
// payload so that only its place in the stream is wrong.
TEST(SpoolReader, FirstRecordMustBeTheJobHeader) {
  for (const std::uint32_t firstType : {0x41u, 0xF5u, 0x85u}) {
    Bytes stream = test::RawRecord(firstType, firstType == 0xF5 ? 0 : 4);
    test::Append(stream, test::JobHeaderRecord());

    SpoolReader reader;
    std::span<const std::uint8_t> input(stream);
    for (std::size_t fed = 0; fed < 4; ++fed) {
      EXPECT_FALSE(reader.error());
      auto one = input.subspan(fed, 1);
      reader.Next(one);
    }
    ASSERT_TRUE(reader.error()) << firstType;
    EXPECT_EQ(*reader.error(), (SpoolError{.kind = SpoolErrorKind::kFirstRecordNotJobHeader, .offset = 0,
                                           .type = static_cast<T>(firstType)}));

    std::size_t count = 0;
    // FirstRecordRule::kAny drops the order check, so the first record and the job header after it
    // are both read, while 0x85 still fails as an unknown type.
    const auto error = ReadSpoolStream(stream, [&](const SpoolRecordView&) { ++count; }, FirstRecordRule::kAny);
    if (firstType == 0x85) {
      EXPECT_EQ(error->kind, SpoolErrorKind::kUnknownType);
    } else {
      EXPECT_EQ(error, std::nullopt);
      EXPECT_EQ(count, 2u);
    }
  }
  EXPECT_EQ(DescribeSpoolError({.kind = SpoolErrorKind::kFirstRecordNotJobHeader, .type = T::REC_MAG_TRACK1}),
            "at offset 0: the stream begins with REC_MAG_TRACK1, not REC_JOB_HEADER");
}

}  // namespace
}  // namespace zk::spool
