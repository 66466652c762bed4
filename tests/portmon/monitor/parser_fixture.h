// The spool stream parser with a recording card sequence: streams built with
// the shared codec, fed in chosen chunks, and what the sequence was given.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/sysroot/sysroot.h"
#include "platform/win32/errors.h"
#include "platform/win32/last_error.h"
#include "portmon/monitor/card_records.h"
#include "portmon/monitor/spool_parser.h"
#include "portmon/monitor/temp_files.h"
#include "spoolstream/spool_writer.h"
#include "tests/support/temp_sysroot.h"

namespace zk::portmon::test {

using spool::SpoolRecordType;

// What the recording sequence saw of one card: the slots filled on each side, the side mode and
// the panel and encoder masks the parser set, the path of the first temporary file, and the copy
// count. Scenarios compare every field except fileA and copies.
struct PrintedCard {
  std::vector<CardSlot> front;
  std::vector<CardSlot> back;
  bool frontEnded = false;  // the front's file ended at its end-of-side record
  std::uint8_t sideMode = 0;
  std::uint32_t frontPanels = 0;
  std::uint32_t backPanels = 0;
  std::uint32_t encoders = 0;
  std::u16string fileA;
  std::uint32_t copies = 0;
};

// A card sequence that prints nothing. It fails its calls while failures are pending. Otherwise it
// reads the job's temporary files back side by side and records which slots held bytes.
class RecordingSequence final : public CardSequence {
 public:
  // Failures still to give before a card is recorded; the Scenario sets it before feeding.
  int failuresLeft = 0;
  CardOutcome failure = CardOutcome::kPrintAgain;
  bool failureAnswered = false;  // a print-again the user chose
  // Failures before each copy in turn (beyond them, failuresLeft).
  std::vector<int> failuresBeforeCopy;
  int calls = 0;
  std::vector<PrintedCard> cards;

  bool PrintCard(JobState& job) override {
    ++calls;
    // failuresBeforeCopy is indexed by the number of cards already recorded, so it is only loaded
    // when no failures are pending. Its entry is zeroed so the same copy does not load it again.
    // With {8, 9, 10}, copy 0 fails 8 times and prints on call 9, copy 1 fails 9 times and so on:
    // 3 + 8 + 9 + 10 calls.
    if (failuresLeft == 0 && cards.size() < failuresBeforeCopy.size() && failuresBeforeCopy[cards.size()] > 0) {
      failuresLeft = failuresBeforeCopy[cards.size()];
      failuresBeforeCopy[cards.size()] = 0;
    }
    if (failuresLeft > 0) {
      --failuresLeft;
      // A failure leaves the outcome and the answered flag on the job, returns false, and sets
      // ERROR_PRINT_CANCELLED as the last error, as a real card sequence's refusal would.
      job.cardOutcome = failure;
      job.repeatAnswered = failureAnswered;
      SetLastError(ERROR_PRINT_CANCELLED);
      return false;
    }
    PrintedCard card;
    card.sideMode = job.effectiveSideMode;
    card.frontPanels = job.frontPanels;
    card.backPanels = job.backPanels;
    card.encoders = job.encoders;
    card.fileA = job.files.a.path;
    card.copies = job.jobParameters.copies;
    // The files are reopened for reading on each printed card and closed again at the end of the
    // call, so every copy reads the same spooled bytes from the start.
    EXPECT_TRUE(OpenTempFilesForRead(job.files));
    CardRecordSet set;
    job.side = CardSide::kFront;
    // Only the front's result is kept: whether its file ended at an end-of-side record. The back's
    // return value is not checked.
    card.frontEnded = ReadSideRecords(job, set);
    card.front = Filled(set);
    // The back is read only when the effective side mode carries the both-sides bit.
    if (job.effectiveSideMode & spool::kSideModeBothSides) {
      job.side = CardSide::kBack;
      ReadSideRecords(job, set);
      card.back = Filled(set);
    }
    job.side = CardSide::kNone;
    CloseTempFiles(job.files);
    cards.push_back(card);
    job.cardOutcome = CardOutcome::kPrinted;
    return true;
  }

 private:
  // Lists the slot indices whose bytes are not empty, in index order. Expected slot vectors must
  // therefore follow CardSlot order, not stream order.
  static std::vector<CardSlot> Filled(const CardRecordSet& set) {
    std::vector<CardSlot> slots;
    for (std::size_t i = 0; i < set.slots.size(); ++i) {
      if (!set.slots[i].empty()) slots.push_back(static_cast<CardSlot>(i));
    }
    return slots;
  }
};

// A stream under construction.
class StreamBuilder {
 public:
  // The writer's sink appends every chunk to bytes_ and reports success. bytes_ is declared before
  // writer_, so it is constructed before the writer that captures it.
  StreamBuilder() : writer_([this](std::span<const std::uint8_t> b) {
      bytes_.insert(bytes_.end(), b.begin(), b.end());
      return true;
    }) {}
  StreamBuilder& Job(std::uint8_t sideMode, std::uint32_t copies = 1) {
    spool::JobParameters p;
    p.copies = copies;
    p.sideMode = sideMode;
    writer_.WriteJobHeader(p);
    return *this;
  }
  StreamBuilder& Job(const spool::JobParameters& parameters) {
    writer_.WriteJobHeader(parameters);
    return *this;
  }
  StreamBuilder& Overlay(std::uint8_t fill, std::uint32_t parameter) {
    const std::vector<std::uint8_t> plane(spool::kPlaneBytes, fill);
    writer_.WriteRecord(SpoolRecordType::REC_PLANE_OVERLAY, plane, parameter);
    return *this;
  }
  StreamBuilder& Plane(SpoolRecordType type, std::uint8_t fill = 0x40) {
    const std::vector<std::uint8_t> plane(spool::kPlaneBytes, fill);
    // Overlay planes carry parameter 0x0201 and every other plane 0.
    writer_.WriteRecord(type, plane, type == SpoolRecordType::REC_PLANE_OVERLAY ? 0x0201 : 0);
    return *this;
  }
  StreamBuilder& Data(SpoolRecordType type, std::string_view text = "DATA") {
    writer_.WriteRecord(type, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    return *this;
  }
  StreamBuilder& Record(SpoolRecordType type, std::span<const std::uint8_t> payload) {
    writer_.WriteRecord(type, payload);
    return *this;
  }
  StreamBuilder& Settings() {
    // A fixed two-item settings record. The expectation only needs the settings slot to be filled.
    const spool::PrinterSettingItem items[] = {{70, 1}, {74, 2}};
    writer_.WritePrinterSettings(items);
    return *this;
  }
  StreamBuilder& EndSide() {
    writer_.WriteEndOfSide();
    return *this;
  }
  StreamBuilder& EndJob() {
    writer_.WriteEndOfJob();
    return *this;
  }
  // A record of any length, as a faulty writer would make it.
  StreamBuilder& Unchecked(SpoolRecordType type, std::uint32_t length) {
    const auto header = spool::EncodeSpoolRecordHeader({.type = type, .payloadLength = length});
    bytes_.insert(bytes_.end(), header.begin(), header.end());
    bytes_.resize(bytes_.size() + length, 0x40);
    return *this;
  }
  StreamBuilder& Raw(std::span<const std::uint8_t> bytes) {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    return *this;
  }
  // Returns a copy, so a builder can keep growing after Bytes().
  std::vector<std::uint8_t> Bytes() const { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
  spool::SpoolWriter writer_;
};

// Feed's outcome. consumed lets a test check that the whole stream was taken or see where parsing
// stopped.
struct FeedResult {
  bool ok = true;              // every call succeeded
  std::size_t consumed = 0;    // bytes taken before the first refusal
  DWORD error = ERROR_SUCCESS;  // of the failing call
};

// Feeds the stream as the spooler does: chunk by chunk (sizes taken in turn
// from `chunks`, the last repeated), re-offering what a call did not take.
inline FeedResult Feed(JobState& job, CardSequence& sequence, std::span<const std::uint8_t> stream,
                       std::vector<std::size_t> chunks) {
  // `chunks` must not be empty, since its last entry is reused. With {7, 39, 4096}, the first
  // write offers 7 bytes, the second 39, and every later one 4096 or what remains.
  FeedResult result;
  std::size_t at = 0;
  std::size_t turn = 0;
  while (at < stream.size()) {
    const std::size_t size = std::min(chunks[std::min(turn++, chunks.size() - 1)], stream.size() - at);
    std::size_t done = 0;
    // A call may take part of its chunk; the rest is offered again until the chunk is done. This
    // is how the spooler retries a short write.
    while (done < size) {
      DWORD written = 0;
      if (!ParseSpoolData(job, sequence, stream.subspan(at + done, size - done), written)) {
        result.ok = false;
        result.error = GetLastError();
        // A refused write must report nothing written.
        EXPECT_EQ(written, 0u);
        result.consumed = at + done;
        return result;
      }
      // A successful call that takes nothing would loop forever, so feeding stops there. consumed
      // then falls short of the stream size.
      if (written == 0) {
        result.consumed = at + done;
        return result;
      }
      done += written;
    }
    at += size;
  }
  result.consumed = at;
  return result;
}

// The files of the monitor's private temporary folder.
inline std::vector<std::string> TempFolderFiles() {
  std::vector<std::string> names;
  const auto folder = TempFolder();
  // The marker entry makes a comparison with an empty list fail when the folder cannot be found.
  if (!folder) return {"<no folder>"};
  std::error_code error;
  // With the error_code overload, an unreadable folder yields an empty list instead of throwing.
  for (const auto& e : std::filesystem::directory_iterator(*sysroot::HostPath(*folder), error)) {
    names.push_back(e.path().filename().string());
  }
  return names;
}

}  // namespace zk::portmon::test
