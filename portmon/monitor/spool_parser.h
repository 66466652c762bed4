// The spool stream parser of a printer port: each WritePort's bytes are
// checked to start with the job-start record, written through to the card's
// temporary files (front side to file A, back side to file B), and a
// completed card is printed once per copy through the card sequence, on the
// calling thread.
#pragma once

#include "platform/win32/types.h"
#include "portmon/monitor/card_sequence.h"
#include "portmon/monitor/job_state.h"

#include <cstdint>
#include <span>

namespace zk::portmon {

// How often one copy may be printed again as a whole without a user's
// answer before the job fails.
inline constexpr int kMaxWholeCardRepeats = 10;

// The job start's part of the parser: JobState cleared, state 1, the first
// pair of files created. False with the last error set when no pair can be.
bool StartParserJob(JobState& job);
// The document's end: the pair closed and deleted, state 0. The error that
// failed the job, 0 when it did not fail; a stream that stopped inside a
// record failed.
DWORD EndParserJob(JobState& job);

// The WritePort work: true with `written` the bytes consumed, or false with
// `written` 0, the state 10 and the files deleted. Refused: a first record
// that is not the job start, copies outside 1..999, a record of a length its
// type does not allow.
bool ParseSpoolData(JobState& job, CardSequence& sequence, std::span<const std::uint8_t> bytes, DWORD& written);

}  // namespace zk::portmon
