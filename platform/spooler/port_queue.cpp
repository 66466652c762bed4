#include "platform/spooler/port_queue.h"

#include "platform/digest/fnv1a.h"
#include "platform/posix/shared_files.h"
#include "platform/spooler/jobs_internal.h"
#include "platform/spooler/monitor_events.h"
#include "platform/spooler/monitor_host_internal.h"
#include "platform/spooler/spooler_store.h"
#include "platform/sysroot/sysroot.h"
#include "platform/text/case_fold.h"
#include "platform/text/utf.h"

#include <fcntl.h>

#include <cerrno>
#include <filesystem>
#include <map>
#include <string>

namespace zk::spooler::detail {
namespace {

namespace fs = std::filesystem;
using posix::UniqueFd;

// Every user's jobs queue at the same ports.
fs::path QueueFolder() {
  fs::path folder = sysroot::RunDirectory() / "spooler";
  posix::MakeSharedFolder(folder);
  return folder;
}

UniqueFd OpenLockFile(const fs::path& path) { return posix::OpenSharedFile(path); }

// A job's claim is the byte at its id in the one claims file.
UniqueFd OpenClaims() { return OpenLockFile(QueueFolder() / "job-claims"); }

// Ports are named without case; any name makes a plain file name.
UniqueFd OpenPortLock(std::u16string_view port) {
  return OpenLockFile(QueueFolder() / ("port-" + digest::Fnv1a64Hex(text::Narrow(text::FoldCase(port))) + ".lock"));
}

struct flock Byte(short type, off_t at) {
  struct flock range {};
  range.l_type = type;
  range.l_whence = SEEK_SET;
  range.l_start = at;
  range.l_len = 1;
  return range;
}

// An exclusive lock on the byte at `at`; with `wait` it blocks until it is
// free. False with errno set (EAGAIN or EACCES: held by another).
bool LockByte(int fd, off_t at, bool wait) {
  struct flock range = Byte(F_WRLCK, at);
  while (::fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &range) != 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

bool Busy(int error) { return error == EAGAIN || error == EACCES; }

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
// process: nothing would ever print it, so it goes in error. Only with its
// port held: a job thread lets go of its claim just before it ends its job,
// and holds the port until then.
void MarkAbandoned(DWORD jobId) {
  // One its monitor had reported sent went to its printer.
  if (EndPrinted(jobId)) {
    LogMonitorEvent("Despool job=" + std::to_string(jobId) + " abandoned once sent");
  } else if (MarkJobError(jobId)) {
    LogMonitorEvent("Despool job=" + std::to_string(jobId) + " abandoned");
  }
}

// The first job before `job` on the port that still waits or prints and has
// its process; the abandoned ones before it are put in error. Asked with the
// port held, so no other job thread changes the queue meanwhile.
std::optional<DWORD> EarlierJob(const JobRecord& job, std::u16string_view port) {
  PortPrinters printers(port);
  for (const JobRecord& other : AllJobRecords()) {
    if (other.id >= job.id) break;
    if (!WaitsOrPrints(other) || !printers.Has(other.printer)) continue;
    if (JobClaim::Held(other.id)) return other.id;
    MarkAbandoned(other.id);
  }
  return std::nullopt;
}

}  // namespace

std::optional<JobClaim> JobClaim::Take(DWORD jobId) {
  UniqueFd fd = OpenClaims();
  if (!fd || !LockByte(fd.Get(), jobId, false)) return std::nullopt;
  return JobClaim(std::move(fd));
}

bool JobClaim::Held(DWORD jobId) {
  UniqueFd fd = OpenClaims();
  struct flock range = Byte(F_WRLCK, jobId);
  // A claims file that cannot be opened holds no claim either.
  return fd && ::fcntl(fd.Get(), F_OFD_GETLK, &range) == 0 && range.l_type != F_UNLCK;
}

void JobClaim::AwaitRelease(DWORD jobId) {
  UniqueFd fd = OpenClaims();
  if (fd) LockByte(fd.Get(), jobId, true);  // let go at once as the descriptor closes
}

JobRecord Settled(const JobRecord& job) {
  if (job.state == JobState::kSpooling) {
    // Its process claims it from the start of its document: a document
    // nobody claims will never be ended.
    if (JobClaim::Held(job.id) || !MarkSpoolingJobError(job.id)) return job;
    LogMonitorEvent("Despool job=" + std::to_string(job.id) + " abandoned while spooling");
    return FindJob(job.id).value_or(job);
  }
  if (!WaitsOrPrints(job) || JobClaim::Held(job.id)) return job;
  const auto printer = ReadPrinter(job.printer);
  if (!printer || !printer->port) return job;
  // Taken without waiting: a job thread that holds the port judges itself.
  const UniqueFd held = OpenPortLock(*printer->port);
  if (!held || !LockByte(held.Get(), 0, false)) return job;
  // Jobs of a port no installed monitor serves are never taken up: they wait.
  if (!PortMonitor(*printer->port)) return job;
  if (!JobClaim::Held(job.id)) MarkAbandoned(job.id);
  return FindJob(job.id).value_or(job);
}

std::optional<PortTurn> AwaitTurn(const JobRecord& job, std::u16string_view port,
                                  const std::function<void(DWORD jobId)>& beforeWait) {
  for (;;) {
    UniqueFd held = OpenPortLock(port);
    bool locked = held && LockByte(held.Get(), 0, false);
    if (held && !locked && Busy(errno)) {
      if (beforeWait) beforeWait(job.id);
      locked = LockByte(held.Get(), 0, true);
    }
    if (!locked) {
      if (MarkJobError(job.id)) LogMonitorEvent("Despool job=" + std::to_string(job.id) + " no port lock");
      return std::nullopt;
    }
    const auto self = FindJob(job.id);
    if (!self || self->state != JobState::kSpooled) return std::nullopt;
    const auto ahead = EarlierJob(job, port);
    if (!ahead) return PortTurn(std::move(held));
    held.Reset();
    if (beforeWait) beforeWait(job.id);
    JobClaim::AwaitRelease(*ahead);
  }
}

}  // namespace zk::spooler::detail
