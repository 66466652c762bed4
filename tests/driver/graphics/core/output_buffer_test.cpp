// The output buffer in front of WritePrinter, seen from the spooler's side:
// which bytes arrive in which call.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "driver/graphics/core/output_buffer.h"
#include "driver/graphics/core/pdev.h"
#include "driver/graphics/core/spool_output.h"
#include "spoolstream/spool_reader.h"

namespace zk::graphics {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A WritePrinter that keeps every call; `takeAtMost` bytes per call, and
// `failFrom` the call (counted from 0) that fails and every later one.
struct SpoolerCalls {
  static constexpr std::size_t kPatience = 100;
  std::vector<Bytes> calls;
  std::size_t takeAtMost = SIZE_MAX;
  std::size_t failFrom = SIZE_MAX;
  bool reportZero = false;  // succeed without taking a byte

  OutputBuffer::PrinterWrite Writer() {
    return [this](std::span<const std::uint8_t> bytes, DWORD* written) -> BOOL {
      // A writer that never takes a byte gives up at last, so that a
      // driver repeating it for ever fails the test instead of hanging it.
      const bool fail = calls.size() >= failFrom || (reportZero && calls.size() >= kPatience);
      calls.emplace_back(bytes.begin(), bytes.end());
      if (fail) {
        *written = 0;
        return FALSE;
      }
      *written = reportZero ? 0 : static_cast<DWORD>(std::min(bytes.size(), takeAtMost));
      return TRUE;
    };
  }

  std::vector<std::size_t> Sizes() const {
    std::vector<std::size_t> sizes;
    for (const auto& c : calls) sizes.push_back(c.size());
    return sizes;
  }

  // What the spooler received: each call's bytes up to what it took.
  Bytes Stream() const {
    Bytes all;
    for (const auto& c : calls) all.insert(all.end(), c.begin(), c.begin() + std::min(c.size(), takeAtMost));
    return all;
  }
};

// A device record with its output connected to the recorder and a buffer of
// the driver's size, in a document.
struct RecordedDevice {
  RecordedDevice() : storage(kOutputBufferSize) {
    pdev->output.SetWriter(spooler.Writer());
    pdev->output.Attach(storage);
    pdev->output.StartDocument();
  }
  SpoolerCalls spooler;
  std::unique_ptr<DriverPdev> pdev = std::make_unique<DriverPdev>();
  Bytes storage;
};

constexpr auto kData = spool::SpoolRecordType::REC_MAG_JIS;
constexpr std::size_t kHeader = spool::kSpoolRecordHeaderSize;

struct PayloadCase {
  std::size_t payload;
  std::vector<std::size_t> callsBeforeFlush;  // WritePrinter calls the record itself causes
  std::vector<std::size_t> callsAfterFlush;
};

class PayloadThroughBuffer : public ::testing::TestWithParam<PayloadCase> {};

TEST_P(PayloadThroughBuffer, GoesToTheSpoolerAsExpected) {
  const PayloadCase& c = GetParam();
  RecordedDevice device;
  const Bytes payload(c.payload, 0x5A);
  ASSERT_TRUE(WriteSpoolRecord(*device.pdev, kData, payload));
  EXPECT_EQ(device.spooler.Sizes(), c.callsBeforeFlush);
  ASSERT_TRUE(FlushOutput(*device.pdev));
  EXPECT_EQ(device.spooler.Sizes(), c.callsAfterFlush);
  EXPECT_EQ(device.pdev->output.Fill(), 0u);

  // Whatever the split, the spooler got the record whole.
  std::vector<std::uint32_t> lengths;
  const auto error = spool::ReadSpoolStream(
      device.spooler.Stream(), [&](const spool::SpoolRecordView& r) { lengths.push_back(r.header.payloadLength); },
      spool::FirstRecordRule::kAny);
  EXPECT_FALSE(error.has_value());
  EXPECT_EQ(lengths, std::vector<std::uint32_t>{static_cast<std::uint32_t>(c.payload)});
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, PayloadThroughBuffer,
    ::testing::Values(
        // Fills the buffer exactly: buffered, after the header was flushed.
        PayloadCase{kOutputBufferSize, {kHeader}, {kHeader, kOutputBufferSize}},
        // One byte more than the buffer: written directly.
        PayloadCase{kOutputBufferSize + 1, {kHeader, kOutputBufferSize + 1}, {kHeader, kOutputBufferSize + 1}},
        // Small records wait for the flush.
        PayloadCase{100, {}, {kHeader + 100}},
        // Header and payload reach the buffer size together: the header goes first.
        PayloadCase{kOutputBufferSize - kHeader, {kHeader}, {kHeader, kOutputBufferSize - kHeader}}));

TEST(OutputBuffer, ABufferFilledToTheBrimIsFlushedBeforeTheNextBytes) {
  RecordedDevice device;
  ASSERT_TRUE(WriteSpoolRecord(*device.pdev, kData, Bytes(kOutputBufferSize - kHeader, 1)));
  ASSERT_EQ(device.spooler.Sizes(), (std::vector<std::size_t>{kHeader}));
  ASSERT_TRUE(WriteSpoolRecord(*device.pdev, spool::SpoolRecordType::REC_END_OF_SIDE, {}));
  EXPECT_EQ(device.spooler.Sizes(), (std::vector<std::size_t>{kHeader, kOutputBufferSize - kHeader}));
  EXPECT_EQ(device.pdev->output.Fill(), kHeader);
}

TEST(OutputBuffer, PartialWritesAreRepeatedUntilAllBytesAreTaken) {
  RecordedDevice device;
  device.spooler.takeAtMost = 1000;
  Bytes payload(kOutputBufferSize + 5000);
  for (std::size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<std::uint8_t>(i * 31 + 7);
  ASSERT_TRUE(WriteSpoolRecord(*device.pdev, kData, payload));
  ASSERT_TRUE(FlushOutput(*device.pdev));

  const Bytes stream = device.spooler.Stream();
  ASSERT_EQ(stream.size(), kHeader + payload.size());
  EXPECT_TRUE(std::equal(payload.begin(), payload.end(), stream.begin() + kHeader));
  EXPECT_TRUE(device.pdev->output.Written());
  EXPECT_FALSE(device.pdev->output.Failed());
}

TEST(OutputBuffer, ASuccessThatTakesNoByteIsAFailedWrite) {
  RecordedDevice device;
  device.spooler.reportZero = true;
  EXPECT_FALSE(WriteSpoolRecord(*device.pdev, kData, Bytes(kOutputBufferSize + 1, 1)));
  // One call for the header, one for the payload: no endless repetition.
  EXPECT_LE(device.spooler.calls.size(), 2u);
  EXPECT_TRUE(device.pdev->output.Failed());
  EXPECT_TRUE(DocumentFlags(*device.pdev) & DOC_WRITE_FAILED);
}

TEST(OutputBuffer, AFailedWriteMutesTheRestOfTheDocument) {
  RecordedDevice device;
  device.spooler.failFrom = 0;
  EXPECT_FALSE(WriteSpoolRecord(*device.pdev, kData, Bytes(kOutputBufferSize + 1, 1)));
  const std::size_t callsAtFailure = device.spooler.calls.size();

  // Later records are accepted and dropped; the spooler hears nothing more.
  EXPECT_TRUE(WriteSpoolRecord(*device.pdev, spool::SpoolRecordType::REC_END_OF_SIDE, {}));
  EXPECT_FALSE(WriteSpoolRecord(*device.pdev, kData, Bytes(kOutputBufferSize * 2, 1)));
  EXPECT_FALSE(FlushOutput(*device.pdev));
  EXPECT_EQ(device.spooler.calls.size(), callsAtFailure);
  EXPECT_EQ(device.pdev->output.Fill(), 0u);

  // The next document starts clean.
  device.pdev->output.EndDocument();
  device.pdev->output.StartDocument();
  device.spooler.failFrom = SIZE_MAX;
  ASSERT_TRUE(WriteSpoolRecord(*device.pdev, spool::SpoolRecordType::REC_END_OF_JOB, {}));
  ASSERT_TRUE(FlushOutput(*device.pdev));
  EXPECT_EQ(device.spooler.calls.size(), callsAtFailure + 1);
  EXPECT_TRUE(device.pdev->output.Written());
}

// Between documents the spooler refuses every write: each record fails on its
// own, none is kept for the next document, and that document starts clean.
TEST(OutputBuffer, OutsideADocumentARecordIsWrittenAtOnceAndItsFailureIsItsOwn) {
  RecordedDevice device;
  device.pdev->output.EndDocument();
  device.spooler.failFrom = 0;
  for (const std::size_t payload : {std::size_t{100}, kOutputBufferSize, kOutputBufferSize + 1}) {
    EXPECT_FALSE(WriteSpoolRecord(*device.pdev, kData, Bytes(payload, 1))) << payload;
    EXPECT_EQ(device.pdev->output.Fill(), 0u) << payload;
  }
  EXPECT_EQ(DocumentFlags(*device.pdev) & (DOC_WRITTEN | DOC_WRITE_FAILED), 0u);

  device.spooler = {};
  device.pdev->output.StartDocument();
  ASSERT_TRUE(WriteSpoolRecord(*device.pdev, spool::SpoolRecordType::REC_END_OF_JOB, {}));
  ASSERT_TRUE(FlushOutput(*device.pdev));
  EXPECT_EQ(device.spooler.Sizes(), (std::vector<std::size_t>{kHeader}));
  EXPECT_EQ(DocumentFlags(*device.pdev) & (DOC_WRITTEN | DOC_WRITE_FAILED), DOC_WRITTEN);
}

TEST(OutputBuffer, WithoutStorageEveryRecordGoesStraightThrough) {
  SpoolerCalls spooler;
  OutputBuffer output(spooler.Writer());
  ASSERT_TRUE(output.Write(Bytes(20, 1)));
  ASSERT_TRUE(output.Write(Bytes(3, 2)));
  EXPECT_EQ(spooler.Sizes(), (std::vector<std::size_t>{20, 3}));
}

TEST(OutputBuffer, ARecordItsTypeDoesNotAllowIsRefusedWhole) {
  RecordedDevice device;
  EXPECT_FALSE(WriteSpoolRecord(*device.pdev, spool::SpoolRecordType::REC_END_OF_JOB, Bytes(4, 0)));
  ASSERT_TRUE(FlushOutput(*device.pdev));
  EXPECT_TRUE(device.spooler.calls.empty());
}

}  // namespace
}  // namespace zk::graphics
