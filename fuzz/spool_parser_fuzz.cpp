// Arbitrary bytes as a job's spool stream, handed to the printer-port parser
// in fuzzer-chosen chunks: the first byte picks the chunk sizes, the second
// how often the card sequence asks for the whole card again. Every card's
// sides are read back as the print sequence reads them. Afterwards the
// monitor's temporary folder must be empty.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <span>

#include "fuzz/fuzz_sysroot.h"
#include "platform/sysroot/sysroot.h"
#include "platform/win32/last_error.h"
#include "portmon/monitor/card_records.h"
#include "portmon/monitor/spool_parser.h"
#include "portmon/monitor/temp_files.h"

namespace {

using namespace zk::portmon;

// A job's copy count comes from the stream; past this many cards the
// sequence ends the job, as a user cancelling it would.
constexpr int kMostCardsPerInput = 64;

class ReadingSequence final : public CardSequence {
 public:
  int repeats = 0;
  int printed = 0;
  bool PrintCard(JobState& job) override {
    if (++printed > kMostCardsPerInput) {
      job.cardOutcome = CardOutcome::kEndJob;
      return false;
    }
    if (repeats > 0) {
      --repeats;
      job.cardOutcome = CardOutcome::kPrintAgain;
      return false;
    }
    if (!OpenTempFilesForRead(job.files)) return false;
    CardRecordSet set;
    job.side = CardSide::kFront;
    ReadSideRecords(job, set);
    if (job.effectiveSideMode & 0x20) {
      job.side = CardSide::kBack;
      ReadSideRecords(job, set);
    }
    job.side = CardSide::kNone;
    CloseTempFiles(job.files);
    return true;
  }
};

bool TempFolderEmpty() {
  const auto folder = TempFolder();
  if (!folder) return false;
  const auto host = zk::sysroot::HostPath(*folder);
  std::error_code error;
  return host && std::filesystem::is_empty(*host, error);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zk::fuzz::UseFuzzSysroot("parser-fuzz");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  static constexpr std::size_t kChunks[] = {1, 3, 7, 20, 39, 40, 41, 4096, 63488};
  const std::uint8_t pick = data[0];
  ReadingSequence sequence;
  sequence.repeats = data[1] % 4;
  const std::span stream(data + 2, size - 2);

  JobState job;
  if (!StartParserJob(job)) std::abort();
  std::size_t at = 0;
  for (std::size_t turn = 0; at < stream.size(); ++turn) {
    const std::size_t chunk = kChunks[(pick + turn * (pick | 1)) % std::size(kChunks)];
    const auto piece = stream.subspan(at, std::min(chunk, stream.size() - at));
    DWORD written = 0;
    if (!ParseSpoolData(job, sequence, piece, written)) {
      if (written != 0 || !TempFolderEmpty()) __builtin_trap();
      break;
    }
    if (written == 0 || written > piece.size()) {
      if (written > piece.size()) __builtin_trap();
      break;
    }
    at += written;
  }
  EndParserJob(job);
  if (!TempFolderEmpty()) __builtin_trap();
  return 0;
}
