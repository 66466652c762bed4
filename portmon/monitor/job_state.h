// JobState: the printer-port part of a port record, cleared at every job
// start: the job's temporary files, its job-start record, the record
// scanner's place and the card's panel and encoder needs.
#pragma once

#include "platform/win32/types.h"
#include "portmon/monitor/temp_files.h"
#include "spoolstream/spool_record.h"

#include <array>
#include <cstdint>

namespace zk::portmon {

enum class ParserState : std::uint8_t {
  kNoJob = 0,
  kFirstRecord = 1,
  kCollectingJobHeader = 2,
  kJobHeaderComplete = 3,
  kNeedFiles = 4,
  kFront = 5,
  kBack = 7,
  kCardComplete = 9,
  kEnded = 10,
};

// Which side's file is being read back.
enum class CardSide : std::uint8_t { kNone = 0, kFront = 1, kBack = 3 };

// What the print sequence says of the card.
enum class CardOutcome : std::uint8_t { kNone = 0, kPrinted = 30, kPrintAgain = 31, kEndJob = 32 };

// Effective side mode the parser sets when the job ends after the front of
// a two-sided card.
inline constexpr std::uint8_t kSideModeFrontOnlyOfTwo = 64;

// Panel bits of a side.
inline constexpr std::uint32_t kPanelColour = 1;
inline constexpr std::uint32_t kPanelBlack = 2;
inline constexpr std::uint32_t kPanelOverlay = 4;
inline constexpr std::uint32_t kPanelMask = 8;
// Encoder bits of a card.
inline constexpr std::uint32_t kEncoderContactIc = 1;
inline constexpr std::uint32_t kEncoderContactlessIc = 2;
inline constexpr std::uint32_t kEncoderMagJis = 4;
inline constexpr std::uint32_t kEncoderMagIso = 8;

inline constexpr std::size_t kJobHeaderRecordSize = spool::kSpoolRecordHeaderSize + spool::kJobParametersSize;

struct JobState {
  std::uint8_t usbHostAdapter = 0;
  std::uint8_t usbTarget = 0;
  TempFiles files;
  spool::JobParameters jobParameters;
  // The job-start record while it is collected, and the scanner's header.
  std::array<std::uint8_t, kJobHeaderRecordSize> jobHeaderBytes{};
  spool::SpoolRecordHeaderBytes header{};
  std::uint32_t received = 0;         // bytes of the job-start record or of the header so far
  std::uint64_t payloadToSkip = 0;    // payload bytes of the current record still to come
  std::uint8_t effectiveSideMode = 0;
  ParserState state = ParserState::kNoJob;
  CardSide side = CardSide::kNone;
  CardOutcome cardOutcome = CardOutcome::kNone;
  std::uint32_t turnPending = 0;
  std::uint32_t frontPanels = 0;
  std::uint32_t backPanels = 0;
  std::uint32_t encoders = 0;
  // Whole-card repeats in a row that nobody was asked about.
  std::uint32_t unaskedRepeats = 0;
  // The card's last print-again came from a user's answer.
  bool repeatAnswered = false;
  // Why the job failed on its own (0: it did not); a job the user ended is
  // deleted by the question instead.
  DWORD failure = 0;
};

}  // namespace zk::portmon
