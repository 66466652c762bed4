/*
 * Keeps a deque of owner and job entries whose front entry holds the printer. Join appends or
 * updates an entry and then asks Holds; Leave removes one and says whether the printer passed to
 * another; Jobs copies the names out in line order.
 */
#include "emulator/job_turns.h"

#include <algorithm>
#include <utility>

namespace zk::emu {

bool JobTurns::Join(JobOwner owner, QueuedJob job) {
  const auto found = std::find_if(line_.begin(), line_.end(), [&](const Entry& e) { return e.owner == owner; });
  if (found != line_.end()) {
    // Joining again keeps the owner's place in line and only replaces its names.
    found->job = std::move(job);
  } else {
    line_.push_back({owner, std::move(job)});
  }
  return Holds(owner);
}

bool JobTurns::Holds(JobOwner owner) const { return !line_.empty() && line_.front().owner == owner; }

bool JobTurns::Leave(JobOwner owner) {
  const auto found = std::find_if(line_.begin(), line_.end(), [&](const Entry& e) { return e.owner == owner; });
  if (found == line_.end()) return false;
  const bool held = found == line_.begin();
  line_.erase(found);
  // True only when the holder left and another job is waiting; leaving from the middle, or the
  // last job leaving, gives false.
  return held && !line_.empty();
}

std::vector<QueuedJob> JobTurns::Jobs() const {
  std::vector<QueuedJob> jobs;
  jobs.reserve(line_.size());
  for (const Entry& e : line_) jobs.push_back(e.job);
  return jobs;
}

}  // namespace zk::emu
