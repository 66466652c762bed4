// Who holds the printer and who waits for it. The printer prints one job at
// a time, whichever front the job came by, in the order the jobs started: a
// network job starts with its announcement, a USB job with the job
// information its names are written to. A job ends when its holder empties
// the job information or goes away (its session or its device connection
// closes); the next job in line then holds the printer.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "emulator/printer_setup.h"

namespace zk::emu {

// A network session or a USB device connection, numbered by the printer.
using JobOwner = std::uint64_t;

class JobTurns {
 public:
  // `owner`'s job enters the line, or has its names replaced when it is in
  // it already. True when it holds the printer.
  bool Join(JobOwner owner, QueuedJob job);
  bool Holds(JobOwner owner) const;
  // `owner`'s job leaves the line (nothing when it has none). True when the
  // printer passed to the next job.
  bool Leave(JobOwner owner);
  // The jobs in line, the holder's first.
  std::vector<QueuedJob> Jobs() const;

 private:
  struct Entry {
    JobOwner owner = 0;
    QueuedJob job;
  };
  std::deque<Entry> line_;
};

}  // namespace zk::emu
