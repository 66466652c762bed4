/*
 * Splits a spool stream that arrives in chunks of any size into cards, writing each side through
 * to its temporary file and printing each finished card. ParseSpoolData drives a JobState machine:
 * it collects the job header across calls, then Scan walks record headers, and CountRecord tallies
 * each side's panels and the job's encoders. At each end record the files are closed and
 * PrintCopies runs the card sequence once per copy; a new pair of files is then made for the next
 * card. Partial headers and pending payload live in JobState between calls. StartParserJob must
 * run first and EndParserJob last.
 */
#include "portmon/monitor/spool_parser.h"

#include "platform/win32/errors.h"
#include "platform/win32/last_error.h"

#include <algorithm>
#include <optional>

namespace zk::portmon {
namespace {

using spool::SpoolRecordType;

struct SideEnd {
  // Counted from the start of the span given to Scan, not from the start of the whole write.
  std::size_t consumed;  // bytes up to and including the end record's header
  SpoolRecordType type;
  bool refused = false;  // a record of a length its type does not allow
};

// Panel bits go to the side being scanned: anything other than the front state counts as the back.
// Types matching no case add nothing.
void CountRecord(JobState& job, SpoolRecordType type) {
  std::uint32_t panel = 0;
  switch (type) {
    case SpoolRecordType::REC_PLANE_Y:
    case SpoolRecordType::REC_PLANE_M:
    case SpoolRecordType::REC_PLANE_C: panel = kPanelColour; break;
    case SpoolRecordType::REC_PLANE_K: panel = kPanelBlack; break;
    case SpoolRecordType::REC_PLANE_OVERLAY: panel = kPanelOverlay; break;
    case SpoolRecordType::REC_PLANE_MASK: panel = kPanelMask; break;
    case SpoolRecordType::REC_CONTACT_IC: job.encoders |= kEncoderContactIc; break;
    case SpoolRecordType::REC_CONTACTLESS_IC: job.encoders |= kEncoderContactlessIc; break;
    case SpoolRecordType::REC_MAG_JIS: job.encoders |= kEncoderMagJis; break;
    default:
      // Relies on the magnetic track types lying in one contiguous range of the enum.
      if (type >= SpoolRecordType::REC_MAG_TRACK1 && type <= SpoolRecordType::REC_MAG_TRACK3_6) {
        job.encoders |= kEncoderMagIso;
      }
      break;
  }
  (job.state == ParserState::kFront ? job.frontPanels : job.backPanels) |= panel;
}

// The record scanner: finds the end of an end-of-side or end-of-job header
// within `bytes`, keeping its place across calls.
std::optional<SideEnd> Scan(JobState& job, std::span<const std::uint8_t> bytes) {
  // A header cut off at a chunk's end is completed from the next chunk's first bytes. A payload
  // longer than the chunk is skipped in part, and the rest is carried in payloadToSkip.
  std::size_t at = 0;
  while (at < bytes.size()) {
    if (job.payloadToSkip > 0) {
      // The result never exceeds the bytes left, so the cast cannot truncate.
      const auto skip = static_cast<std::size_t>(std::min<std::uint64_t>(job.payloadToSkip, bytes.size() - at));
      job.payloadToSkip -= skip;
      at += skip;
      continue;
    }
    const std::size_t take = std::min<std::size_t>(spool::kSpoolRecordHeaderSize - job.received, bytes.size() - at);
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), take, job.header.begin() + job.received);
    job.received += static_cast<std::uint32_t>(take);
    at += take;
    // Returning with no end record makes the caller write the whole chunk to the side's file.
    if (job.received < spool::kSpoolRecordHeaderSize) break;
    job.received = 0;
    const auto header = spool::DecodeSpoolRecordHeader(job.header);
    // End records return before payloadToSkip is set, so consumed stops at the end of their
    // header.
    if (header.type == SpoolRecordType::REC_END_OF_SIDE || header.type == SpoolRecordType::REC_END_OF_JOB) {
      return SideEnd{at, header.type};
    }
    // A length its type does not allow would shift every later record: the
    // card cannot be told apart from what follows. Empty records are skipped
    // when the side is read back.
    const auto* info = spool::FindSpoolRecordType(header.type);
    // Types with no entry in the table pass unchecked, and their payload is skipped by its
    // declared length.
    if (info != nullptr && header.payloadLength != 0 && !info->payload.Allows(header.payloadLength)) {
      return SideEnd{at, header.type, true};
    }
    CountRecord(job, header.type);
    job.payloadToSkip = header.payloadLength;
  }
  return std::nullopt;
}

bool IsEndOfJobRecord(std::span<const std::uint8_t> rest) {
  // True only when exactly one header remains. A short rest, or one with further bytes, is left
  // for the next card's scan.
  if (rest.size() != spool::kSpoolRecordHeaderSize) return false;
  return spool::DecodeSpoolRecordHeader(rest.first<spool::kSpoolRecordHeaderSize>()).type ==
         SpoolRecordType::REC_END_OF_JOB;
}

// Prints every copy of the completed card. A copy the user asked to print
// again may repeat as often as the user says; repeats nobody answered are
// bounded per copy and fail the job.
bool PrintCopies(JobState& job, CardSequence& sequence) {
  // Counts consecutive repeats with no answer for the current copy; it resets only after a copy
  // prints.
  int unanswered = 0;
  for (std::uint32_t printed = 0; printed < job.jobParameters.copies;) {
    // The outcome and the answer flag are cleared before each attempt, so a value left by the
    // previous attempt is never read.
    job.cardOutcome = CardOutcome::kNone;
    job.repeatAnswered = false;
    if (sequence.PrintCard(job)) {
      ++printed;
      unanswered = 0;
      continue;
    }
    if (job.cardOutcome != CardOutcome::kPrintAgain) return false;
    if (job.repeatAnswered) continue;
    // With a limit of 10, the values 0 to 9 pass, so ten unanswered repeats are retried and the
    // eleventh fails the job.
    if (unanswered++ < kMaxWholeCardRepeats) continue;
    SetLastError(ERROR_NOT_READY);
    return false;
  }
  return true;
}

bool StoppedInsideARecord(const JobState& job) {
  // The job-header state is entered only after the first chunk passed its check, so reaching the
  // end in it means the header was cut short. The first-record and between-cards states do not
  // count as stopping inside a record.
  if (job.state == ParserState::kCollectingJobHeader) return true;
  return (job.state == ParserState::kFront || job.state == ParserState::kBack) &&
         (job.received != 0 || job.payloadToSkip != 0);
}

}  // namespace

bool StartParserJob(JobState& job) {
  // Leftover files are deleted first, because the reset below would drop their paths.
  DeleteTempFiles(job.files);
  job = JobState{};
  job.state = ParserState::kFirstRecord;
  return CreateTempFiles(job.files);
}

DWORD EndParserJob(JobState& job) {
  // An earlier failure is kept, and data cut off mid-record is reported only when nothing else
  // failed.
  if (job.failure == ERROR_SUCCESS && StoppedInsideARecord(job)) job.failure = ERROR_INVALID_DATA;
  CloseTempFiles(job.files);
  DeleteTempFiles(job.files);
  job.state = ParserState::kNoJob;
  return job.failure;
}

bool ParseSpoolData(JobState& job, CardSequence& sequence, std::span<const std::uint8_t> bytes, DWORD& written) {
  written = 0;
  std::size_t at = 0;
  // `jobFails`: false when the job already ended, or the user ended it (the
  // question deleted it).
  auto fail = [&](DWORD error, bool jobFails = true) {
    // A last error set by a failing callee takes precedence over the given code, and only the
    // first failure of the job is recorded.
    const DWORD kept = GetLastError() != ERROR_SUCCESS ? GetLastError() : error;
    if (jobFails && job.failure == ERROR_SUCCESS) job.failure = kept;
    job.state = ParserState::kEnded;
    CloseTempFiles(job.files);
    DeleteTempFiles(job.files);
    written = 0;
    SetLastError(kept);
    return false;
  };
  auto ended = [&] {
    DeleteTempFiles(job.files);
    written = static_cast<DWORD>(at);
    return true;
  };
  SetLastError(ERROR_SUCCESS);

  // Writes after the job ended are refused without marking the job failed.
  if (job.state == ParserState::kNoJob || job.state == ParserState::kEnded) return fail(ERROR_PRINT_CANCELLED, false);
  if (job.state == ParserState::kFirstRecord) {
    // An empty answer counts as no, and only the first chunk is checked.
    if (!spool::StartsWithJobHeader(bytes).value_or(false)) return fail(ERROR_INVALID_DATA);
    job.state = ParserState::kCollectingJobHeader;
  }
  if (job.state == ParserState::kCollectingJobHeader) {
    // `received` counts job-header bytes here and is reset at the end, so Scan's header count
    // starts from zero.
    const std::size_t take = std::min<std::size_t>(kJobHeaderRecordSize - job.received, bytes.size());
    std::copy_n(bytes.begin(), take, job.jobHeaderBytes.begin() + job.received);
    job.received += static_cast<std::uint32_t>(take);
    at = take;
    if (job.received < kJobHeaderRecordSize) {
      written = static_cast<DWORD>(at);
      return true;
    }
    job.received = 0;
    job.jobParameters = spool::DecodeJobParameters(
        std::span(job.jobHeaderBytes).subspan<spool::kSpoolRecordHeaderSize, spool::kJobParametersSize>());
    // The both-sides test below reads this copy, with the reverse flag removed.
    job.effectiveSideMode = static_cast<std::uint8_t>(job.jobParameters.sideMode & ~spool::kSideModeReverseBeforeEject);
    job.state = ParserState::kJobHeaderComplete;
    const std::uint32_t copies = job.jobParameters.copies;
    if (copies < spool::kMinJobCopies || copies > spool::kMaxJobCopies) return fail(ERROR_INVALID_DATA);
  }
  if (job.state == ParserState::kJobHeaderComplete) {
    job.state = ParserState::kNeedFiles;
    // Only the first card's file A gets the job header; files made for later cards start with
    // their front side.
    if (!WriteTempFile(job.files.a, job.jobHeaderBytes)) return fail(ERROR_WRITE_FAULT);
    job.state = ParserState::kFront;
  }

  for (;;) {
    if (job.state == ParserState::kNeedFiles) {
      if (!CreateTempFiles(job.files)) return fail(ERROR_FILE_EXISTS);
      job.state = ParserState::kFront;
    }
    bool endOfJob = false;
    if (job.state == ParserState::kFront || job.state == ParserState::kBack) {
      const auto rest = bytes.subspan(at);
      const TempFile& file = job.state == ParserState::kFront ? job.files.a : job.files.b;
      const auto end = Scan(job, rest);
      if (end && end->refused) return fail(ERROR_INVALID_DATA);
      if (!end) {
        // With no end record, the whole remainder goes to the file and every byte counts as
        // written.
        if (!WriteTempFile(file, rest)) return fail(ERROR_WRITE_FAULT);
        written = static_cast<DWORD>(bytes.size());
        return true;
      }
      // Only bytes up to the end header belong to this side; the rest is the next side's or the
      // next card's.
      if (!WriteTempFile(file, rest.first(end->consumed))) return fail(ERROR_WRITE_FAULT);
      at += end->consumed;
      if (end->type == SpoolRecordType::REC_END_OF_SIDE) {
        const bool backFollows = job.state == ParserState::kFront &&
                                 (job.effectiveSideMode & spool::kSideModeBothSides) != 0;
        job.state = backFollows ? ParserState::kBack : ParserState::kCardComplete;
      } else if (job.state == ParserState::kFront) {
        // A card without its end of side is not printed.
        job.state = ParserState::kEnded;
        CloseTempFiles(job.files);
        return ended();
      } else {
        // An end of job on the back side stands in for its end of side. The card is printed, and
        // the job then ends.
        job.effectiveSideMode = kSideModeFrontOnlyOfTwo;
        job.state = ParserState::kCardComplete;
        endOfJob = true;
      }
    }
    if (job.state == ParserState::kCardComplete) {
      if (!CloseTempFiles(job.files)) return fail(ERROR_INVALID_HANDLE);
      // When the user ended the job through the question, no job failure is recorded.
      if (!PrintCopies(job, sequence)) return fail(ERROR_PRINT_CANCELLED, job.cardOutcome != CardOutcome::kEndJob);
      const auto rest = bytes.subspan(at);
      // An end of job arriving with other bytes, or in a later call, reaches the next card's front
      // scan and ends the job there.
      if (endOfJob || IsEndOfJobRecord(rest)) {
        if (!endOfJob) at += rest.size();
        job.state = ParserState::kEnded;
        return ended();
      }
      // The counts are reset per card, and a new pair of files is made at the loop's top, in this
      // call or the next.
      job.frontPanels = job.backPanels = job.encoders = 0;
      DeleteTempFiles(job.files);
      job.state = ParserState::kNeedFiles;
      if (at == bytes.size()) {
        written = static_cast<DWORD>(at);
        return true;
      }
    }
  }
}

}  // namespace zk::portmon
