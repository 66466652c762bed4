#include "platform/spooler/port_queue.h"

#include "platform/clock/clock.h"
#include "platform/spooler/job_files.h"
#include "platform/spooler/jobs_internal.h"
#include "platform/spooler/monitor_events.h"
#include "platform/spooler/monitor_host_internal.h"
#include "platform/spooler/spooler_store.h"
#include "platform/text/case_fold.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <map>
#include <string>

namespace zk::spooler::detail {
namespace {

namespace fs = std::filesystem;
using posix::UniqueFd;

std::optional<fs::path> ClaimPath(DWORD jobId) {
  auto folder = ClaimFolder();
  if (!folder) return std::nullopt;
  return *folder / (IdText(jobId) + ".claim");
}

// A write lock on the whole claim file, taken without waiting.
bool LockClaim(int fd) {
  struct flock range {};
  range.l_type = F_WRLCK;
  range.l_whence = SEEK_SET;
  return ::fcntl(fd, F_OFD_SETLK, &range) == 0;
}

// Whether the printer is bound to the port, asked once per printer.
class PortPrinters {
 public:
  explicit PortPrinters(std::u16string_view port) : port_(port) {}
  bool Has(const std::u16string& printer) {
    const auto [it, added] = known_.try_emplace(text::FoldCase(printer), false);
    if (added) {
      const auto record = ReadPrinter(printer);
      it->second = record && record->port && text::EqualsNoCase(*record->port, port_);
    }
    return it->second;
  }

 private:
  std::u16string_view port_;
  std::map<std::u16string, bool> known_;
};

bool WaitsOrPrints(const JobRecord& job) {
  return job.state == JobState::kSpooled || job.state == JobState::kPrinting || job.state == JobState::kSent;
}

// A job that waits or prints with nobody holding its claim has lost its
// process: nothing would ever print it, so it goes in error (only where
// this process may change it: another user's stays as it is, and is passed
// over).
void MarkAbandoned(DWORD jobId) {
  // One its monitor had reported sent went to its printer.
  if (EndPrinted(jobId)) {
    LogMonitorEvent("Despool job=" + std::to_string(jobId) + " abandoned once sent");
  } else if (MarkJobError(jobId)) {
    LogMonitorEvent("Despool job=" + std::to_string(jobId) + " abandoned");
  }
}

// Whether another job of the port with a live claim keeps `job` waiting:
// one printing, or (with `earlier`) one submitted before it that waits.
bool Blocked(const JobRecord& job, std::u16string_view port, bool earlier) {
  PortPrinters printers(port);
  for (const JobRecord& other : AllJobRecords()) {
    if (other.id == job.id || !WaitsOrPrints(other) || !printers.Has(other.printer)) continue;
    if (other.state == JobState::kSpooled && (!earlier || other.id > job.id)) continue;
    if (JobClaim::Held(other)) return true;
    MarkAbandoned(other.id);
  }
  return false;
}

// Wakes a waiting job when the queue's folders change: a record written,
// renamed or removed, a claim made or removed.
class QueueWatch {
 public:
  QueueWatch() : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    for (const auto& folder : {SpoolFolder(), ClaimFolder()}) {
      if (fd_ && folder) {
        ::inotify_add_watch(fd_.Get(), folder->c_str(),
                            IN_CREATE | IN_DELETE | IN_MOVED_TO | IN_MOVED_FROM | IN_CLOSE_WRITE);
      }
    }
  }

  // Until a change or `ms` have passed.
  void Wait(std::uint32_t ms) {
    Clock& clock = CurrentClock();
    if (!fd_) {
      clock.Sleep(ms);
      return;
    }
    pollfd ready{fd_.Get(), POLLIN, 0};
    clock.Poll({&ready, 1}, clock.TickMs() + ms);
    alignas(inotify_event) char events[4096];
    while (::read(fd_.Get(), events, sizeof events) > 0) {
    }
  }

 private:
  UniqueFd fd_;
};

}  // namespace

std::optional<JobClaim> JobClaim::Make(DWORD jobId) {
  const auto path = ClaimPath(jobId);
  auto file = path ? NewFile::Make(path->parent_path(), kJobRecordMode) : std::nullopt;
  if (!file || !LockClaim(file->Fd()) || !file->Name(*path)) return std::nullopt;
  return JobClaim(file->TakeFd());
}

std::optional<JobClaim> JobClaim::Renew(const JobRecord& job) {
  const auto path = MayAdminister(job) ? ClaimPath(job.id) : std::nullopt;
  auto file = path ? NewFile::Make(path->parent_path(), kJobRecordMode) : std::nullopt;
  if (!file || !LockClaim(file->Fd()) || !file->Replace(*path)) return std::nullopt;
  return JobClaim(file->TakeFd());
}

bool JobClaim::Held(const JobRecord& job) {
  const auto path = ClaimPath(job.id);
  const auto file = path ? OpenRegular(*path, O_RDONLY) : std::nullopt;
  // A claim file another user made holds nothing for the job.
  if (!file || !OwnedByJobsUser(job, file->info.st_uid)) return false;
  // Asked as a read lock, which only a write lock stands against: a read
  // lock, all another user can take on the file, is no claim.
  struct flock range {};
  range.l_type = F_RDLCK;
  range.l_whence = SEEK_SET;
  return ::fcntl(file->fd.Get(), F_OFD_GETLK, &range) == 0 && range.l_type != F_UNLCK;
}

void JobClaim::Remove(DWORD jobId) {
  if (const auto path = ClaimPath(jobId)) ::unlink(path->c_str());
}

JobRecord Settled(const JobRecord& job) {
  if (job.state == JobState::kSpooling) {
    // Its process claims it from the start of its document: a document
    // nobody claims will never be ended.
    if (JobClaim::Held(job) || !MarkSpoolingJobError(job.id)) return job;
    LogMonitorEvent("Despool job=" + std::to_string(job.id) + " abandoned while spooling");
    return FindJob(job.id).value_or(job);
  }
  // A job thread holds its claim until the job's last change at its port.
  if (!WaitsOrPrints(job) || JobClaim::Held(job)) return job;
  const auto printer = ReadPrinter(job.printer);
  if (!printer || !printer->port) return job;
  // Jobs of a port no installed monitor serves are never taken up: they wait.
  if (!PortMonitor(*printer->port)) return job;
  MarkAbandoned(job.id);
  return FindJob(job.id).value_or(job);
}

std::optional<PortTurn> AwaitTurn(const JobRecord& job, std::u16string_view port,
                                  const std::function<void(DWORD jobId)>& beforeWait) {
  // Watched before the first look, so no change after it goes unseen.
  QueueWatch watch;
  for (;;) {
    const auto self = FindJob(job.id);
    if (!self || self->state != JobState::kSpooled) return std::nullopt;
    if (!Blocked(*self, port, true)) {
      if (!StartPrinting(job.id)) return std::nullopt;
      // Another job that found the port free at the same time and marked
      // itself printing first: this one steps back and waits.
      if (!Blocked(*self, port, false)) return PortTurn{};
      if (!StopPrinting(job.id)) return std::nullopt;
    }
    if (beforeWait) beforeWait(job.id);
    watch.Wait(kTurnRecheckMs);
  }
}

}  // namespace zk::spooler::detail
