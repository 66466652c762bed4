// The one interface through which the parser has a completed card printed.
#pragma once

#include "portmon/monitor/job_state.h"

namespace zk::portmon {

class CardSequence {
 public:
  CardSequence() = default;
  CardSequence(const CardSequence&) = delete;
  CardSequence& operator=(const CardSequence&) = delete;
  virtual ~CardSequence() = default;

  // Prints one copy of the card whose files job.files name (closed when
  // called). False when it failed; job.cardOutcome then says whether the
  // whole card is to be printed again (kPrintAgain) or the job ends.
  virtual bool PrintCard(JobState& job) = 0;
};

}  // namespace zk::portmon
