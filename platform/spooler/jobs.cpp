// Jobs: a document per printer handle, its bytes appended to the job's spool
// file, its record beside it. The open file and the fault state of a job
// live with the handle in this process; the record is what other processes
// see.
#include "platform/spooler/jobs.h"

#include "platform/clock/clock.h"
#include "platform/posix/file_lock.h"
#include "platform/posix/unique_fd.h"
#include "platform/spooler/ended_jobs.h"
#include "platform/spooler/info_buffer.h"
#include "platform/spooler/job_files.h"
#include "platform/spooler/job_record.h"
#include "platform/spooler/jobs_internal.h"
#include "platform/spooler/monitor_events.h"
#include "platform/spooler/printer_handle.h"
#include "platform/spooler/printer_levels.h"
#include "platform/sysroot/sysroot.h"
#include "platform/text/case_fold.h"
#include "platform/text/utf.h"
#include "platform/win32/errors.h"
#include "platform/win32/last_error.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <ctime>
#include <functional>
#include <initializer_list>
#include <map>
#include <mutex>
#include <system_error>
#include <unordered_map>

namespace zk::spooler {
namespace {

namespace fs = std::filesystem;
using posix::UniqueFd;

// What a job's handle keeps in this process.
struct OpenJob {
  std::weak_ptr<sync::KernelObject> handle;  // tells a reused handle value apart
  JobRecord record;
  UniqueFd spool;
  JobFaults faults;
  std::uint64_t written = 0;
  // Held from the start of the document until the job has ended at its
  // port, so another process can tell a job whose process died.
  std::optional<detail::JobClaim> claim;
};

struct JobTable {
  std::mutex mutex;
  std::unordered_map<HANDLE, OpenJob> open;
  std::map<std::u16string, JobFaults> faults;  // by folded printer name
};

JobTable& Jobs() {
  static JobTable table;
  return table;
}

std::optional<fs::path> SpoolPath(DWORD id) { return detail::JobFile(id, ".SPL"); }
std::optional<fs::path> RecordPath(DWORD id) { return detail::JobFile(id, ".SHD"); }

// A job's data is read by its own user alone (its record by everyone).
constexpr mode_t kSpoolMode = 0600;
// Ids tried for a new job before giving up. A try fails only when another
// process made a name at exactly that id between the look at the folders
// and the try; each try after the first jumps a random way past every name
// there, by up to 2^24 ids, so a user who plants names ahead of the others
// would have to make millions of names for each try to keep them out.
constexpr int kJobIdTries = 32;

// What became of a change to a job's files.
enum class Change {
  kDone,
  kGone,    // the job went (deleted by another process) and must not come back
  kDenied,  // the job is another user's
  kFailed,
};

// A job's files change only under a lock on its data file, which only its
// user and root can open: a change read from a record and written back
// never brings back a job that another process deleted meanwhile, and no
// other user can hold a job by it. Held for a few file operations; a wait
// for it is bounded (posix::LockExclusive).
struct LockedJob {
  UniqueFd lock;
  uid_t owner = 0;  // the job's user, as the kernel says: its data file's owner
  JobRecord record;
};

Change LockJob(DWORD id, std::optional<LockedJob>& locked) {
  const auto spool = SpoolPath(id);
  const auto recordPath = RecordPath(id);
  if (id == 0 || !spool || !recordPath) return Change::kFailed;
  // Whatever is at its name, never through a link: a job whose data was
  // put out of reach is still changed and deleted.
  UniqueFd file(::open(spool->c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!file) return errno == EACCES || errno == EPERM ? Change::kDenied : Change::kGone;
  if (!posix::LockExclusive(file.Get())) return Change::kFailed;
  struct stat now {};
  if (::fstat(file.Get(), &now) != 0 || now.st_nlink == 0) return Change::kGone;
  auto record = detail::ReadTrustedRecord(*recordPath, id);
  if (!record || !detail::OwnedByJobsUser(*record, now.st_uid)) return Change::kGone;
  locked.emplace(LockedJob{std::move(file), now.st_uid, std::move(*record)});
  return Change::kDone;
}

// Writes the record of a locked job in place of its old one. Root writes it
// as the job's user's own, so the user still changes and deletes its job.
bool StoreRecord(const LockedJob& job, const JobRecord& record) {
  const auto path = RecordPath(record.id);
  auto file = path ? detail::NewFile::Make(path->parent_path(), kJobRecordMode) : std::nullopt;
  if (!file || !file->Write(EncodeJobRecord(record))) return false;
  if (::geteuid() == 0 && job.owner != 0 && ::fchown(file->Fd(), job.owner, static_cast<gid_t>(-1)) != 0) return false;
  return file->Replace(*path);
}

// Writes the record of a job that still has one: kGone when it was deleted
// meanwhile (by another process), whose files must not come back.
Change UpdateRecord(const JobRecord& record) {
  std::optional<LockedJob> locked;
  const Change state = LockJob(record.id, locked);
  if (state != Change::kDone) return state;
  return StoreRecord(*locked, record) ? Change::kDone : Change::kFailed;
}

// Whether the job went to its printer: its monitor reported it sent.
bool Sent(JobState state) { return state == JobState::kSent || state == JobState::kPrinted; }

// Removes the locked job's files and keeps it as ended: printed when it had
// been sent, else deleted. The ended record comes first, so a reader that
// no longer finds the job in the queue finds its fate.
Change RemoveJobFiles(const LockedJob& job) {
  const DWORD id = job.record.id;
  const auto spool = SpoolPath(id);
  const auto recordPath = RecordPath(id);
  if (!spool || !recordPath) return Change::kFailed;
  detail::KeepEnded(job.record, Sent(job.record.state) ? JobState::kPrinted : JobState::kDeleted);
  if (::unlink(recordPath->c_str()) != 0) return errno == ENOENT ? Change::kGone : Change::kDenied;
  ::unlink(spool->c_str());
  detail::JobClaim::Remove(id);
  return Change::kDone;
}

// Removes the job's files: kGone when it had no record left, kDenied for
// another user's job.
Change DeleteJobFiles(DWORD id) {
  std::optional<LockedJob> locked;
  const Change state = LockJob(id, locked);
  return state == Change::kDone ? RemoveJobFiles(*locked) : state;
}

std::u16string MachineName() {
  char host[256] = {};
  if (::gethostname(host, sizeof host - 1) != 0) host[0] = 0;
  return u"\\\\" + text::Widen(host);
}

SYSTEMTIME SystemTimeOf(std::int64_t unixMs) {
  const std::time_t seconds = static_cast<std::time_t>(unixMs / 1000);
  std::tm utc{};
  ::gmtime_r(&seconds, &utc);
  return SYSTEMTIME{static_cast<WORD>(utc.tm_year + 1900), static_cast<WORD>(utc.tm_mon + 1),
                    static_cast<WORD>(utc.tm_wday),        static_cast<WORD>(utc.tm_mday),
                    static_cast<WORD>(utc.tm_hour),        static_cast<WORD>(utc.tm_min),
                    static_cast<WORD>(utc.tm_sec),         static_cast<WORD>(unixMs % 1000)};
}

DWORD StatusOf(JobState state) {
  switch (state) {
    case JobState::kSpooling: return JOB_STATUS_SPOOLING;
    case JobState::kCancelled: return JOB_STATUS_DELETING;
    case JobState::kError: return JOB_STATUS_ERROR;
    case JobState::kPrinting: return JOB_STATUS_PRINTING;
    case JobState::kPrinted: return JOB_STATUS_PRINTED;
    case JobState::kSent: return JOB_STATUS_PRINTING | JOB_STATUS_PRINTED;
    case JobState::kDeleted: return JOB_STATUS_DELETED;
    case JobState::kSpooled: break;  // queued, waiting for its turn
  }
  return 0;
}

// The open printer behind the handle, with PRINTER_ACCESS_USE.
std::shared_ptr<detail::PrinterHandle> UsablePrinter(HANDLE printer) {
  auto handle = sync::ObjectAs<detail::PrinterHandle>(printer);
  if (handle && !handle->Allows(PRINTER_ACCESS_USE)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  return handle;
}

// Gives a new job its id, its claim and its files, each under a name made
// new in that order (the claim first, so a job that shows always has its
// claim): an id any of whose names is taken, by someone else or left over,
// is passed over. Its record is written with its id.
bool CreateJobFiles(OpenJob& job) {
  for (int tries = 0; tries < kJobIdTries; ++tries) {
    const DWORD id = detail::JobIdToTry(tries);
    const auto spool = SpoolPath(id);
    const auto record = RecordPath(id);
    if (!spool || !record) return false;
    auto claim = detail::JobClaim::Make(id);
    if (!claim) {
      if (errno == EEXIST) continue;
      return false;
    }
    int error = 0;
    if (detail::ReserveEnded(id)) {
      UniqueFd data(::open(spool->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kSpoolMode));
      if (data) {
        job.record.id = id;
        if (detail::MakeNewFile(*record, EncodeJobRecord(job.record), kJobRecordMode)) {
          job.claim = std::move(claim);
          job.spool = std::move(data);
          return true;
        }
        error = errno;
        ::unlink(spool->c_str());
      } else {
        error = errno;
      }
      detail::DropEnded(id);
    } else {
      error = errno;
    }
    detail::JobClaim::Remove(id);
    if (error != EEXIST) return false;
  }
  return false;
}

// Ends a job's document: a cancelled job goes, any other is spooled. A job
// deleted by another process meanwhile counts as cancelled.
bool FinishJob(OpenJob& job) {
  job.spool.Reset();
  if (job.record.state != JobState::kCancelled) {
    job.record.state = JobState::kSpooled;
    const Change stored = UpdateRecord(job.record);
    if (stored != Change::kGone) return stored == Change::kDone;
    job.record.state = JobState::kCancelled;
  }
  DeleteJobFiles(job.record.id);
  return false;
}

// Ends the documents whose printer handles were closed, as closing the
// handle ends its document.
void SweepClosed(JobTable& table) {
  for (auto it = table.open.begin(); it != table.open.end();) {
    if (!it->second.handle.expired()) {
      ++it;
      continue;
    }
    FinishJob(it->second);
    it = table.open.erase(it);
  }
}

// The handle's open job (the table's lock held), or nullptr with the last
// error set.
OpenJob* HandleJob(JobTable& table, HANDLE printer) {
  SweepClosed(table);
  const auto handle = UsablePrinter(printer);
  if (!handle) return nullptr;
  const auto it = table.open.find(printer);
  if (it == table.open.end() || it->second.handle.lock() != handle) {
    SetLastError(ERROR_SPL_NO_STARTDOC);
    return nullptr;
  }
  return &it->second;
}

// Cancels the job as the spooler does for a deleted job: its record says so
// and every further write fails.
void Cancel(OpenJob& job) {
  job.record.state = JobState::kCancelled;
  UpdateRecord(job.record);
}

}  // namespace

void SetJobFaults(std::u16string_view printer, const JobFaults& faults) {
  JobTable& table = Jobs();
  std::lock_guard lock(table.mutex);
  table.faults[text::FoldCase(printer)] = faults;
}

void ClearJobFaults() {
  JobTable& table = Jobs();
  std::lock_guard lock(table.mutex);
  table.faults.clear();
}

std::optional<fs::path> JobSpoolFile(DWORD jobId) {
  if (jobId == 0) return std::nullopt;
  if (!detail::FindJob(jobId)) return std::nullopt;
  return SpoolPath(jobId);
}

std::vector<DWORD> PrinterJobs(std::u16string_view printer) {
  std::vector<DWORD> ids;
  for (const JobRecord& job : detail::AllJobRecords()) {
    if (text::EqualsNoCase(job.printer, printer)) ids.push_back(job.id);
  }
  return ids;
}

namespace detail {

std::optional<JobRecord> FindJob(DWORD jobId) {
  if (jobId == 0) return std::nullopt;
  const auto path = RecordPath(jobId);
  if (!path) return std::nullopt;
  return ReadTrustedRecord(*path, jobId);
}

JobWatch::JobWatch(DWORD jobId) : id_(jobId) { Reload(); }

bool JobWatch::StillPrinting() {
  struct stat status {};
  if (record_ && ::fstat(record_.Get(), &status) == 0 && status.st_nlink > 0) return true;
  return Reload();
}

bool JobWatch::Reload() {
  record_.Reset();
  const auto path = id_ == 0 ? std::nullopt : RecordPath(id_);
  if (!path) return false;
  // Read from the file held, so a replacement after the read still shows.
  auto file = OpenRegular(*path, O_RDONLY);
  if (!file) return false;
  const auto record = ReadTrustedRecord(*file, id_);
  if (!record || (record->state != JobState::kPrinting && record->state != JobState::kSent)) return false;
  record_ = std::move(file->fd);
  return true;
}

DWORD DeleteJob(DWORD jobId) {
  JobTable& table = Jobs();
  std::lock_guard lock(table.mutex);
  for (auto& [handle, job] : table.open) {
    if (job.record.id == jobId) {
      Cancel(job);
      return ERROR_SUCCESS;
    }
  }
  const auto record = FindJob(jobId);
  if (!record) return ERROR_INVALID_PARAMETER;
  if (!MayAdminister(*record)) return ERROR_ACCESS_DENIED;
  switch (DeleteJobFiles(jobId)) {
    case Change::kDone: return ERROR_SUCCESS;
    case Change::kDenied: return ERROR_ACCESS_DENIED;
    case Change::kGone:
    case Change::kFailed: break;
  }
  return ERROR_INVALID_PARAMETER;
}

std::vector<JobRecord> AllJobRecords() {
  std::vector<JobRecord> jobs;
  const auto folder = SpoolFolder();
  if (!folder) return jobs;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(*folder, error)) {
    const fs::path& path = entry.path();
    DWORD id = 0;
    const std::string stem = path.stem().string();
    const auto [end, bad] = std::from_chars(stem.data(), stem.data() + stem.size(), id);
    if (path.extension() != ".SHD" || bad != std::errc() || end != stem.data() + stem.size()) continue;
    // Only a record its job's user or root wrote: a planted one is no job.
    if (auto record = ReadTrustedRecord(path, id)) jobs.push_back(std::move(*record));
  }
  std::ranges::sort(jobs, {}, &JobRecord::id);
  return jobs;
}

namespace {

// Moves a job from one of the states `from` to `to`.
std::optional<JobRecord> MoveJob(DWORD jobId, std::initializer_list<JobState> from, JobState to,
                                 const std::function<void(DWORD)>& whileLocked = {}) {
  std::optional<LockedJob> locked;
  if (LockJob(jobId, locked) != Change::kDone) return std::nullopt;
  JobRecord record = locked->record;
  if (std::ranges::find(from, record.state) == from.end()) return std::nullopt;
  if (whileLocked) whileLocked(jobId);
  record.state = to;
  if (!StoreRecord(*locked, record)) return std::nullopt;
  return record;
}

}  // namespace

bool MarkJobError(DWORD jobId, const std::function<void(DWORD)>& whileLocked) {
  return MoveJob(jobId, {JobState::kSpooled, JobState::kPrinting, JobState::kSent}, JobState::kError, whileLocked)
      .has_value();
}

bool MarkSpoolingJobError(DWORD jobId) {
  return MoveJob(jobId, {JobState::kSpooling}, JobState::kError, {}).has_value();
}

std::optional<JobRecord> RequeueJob(DWORD jobId) { return MoveJob(jobId, {JobState::kError}, JobState::kSpooled); }

bool StartPrinting(DWORD jobId) {
  return MoveJob(jobId, {JobState::kSpooled}, JobState::kPrinting).has_value();
}

bool StopPrinting(DWORD jobId) {
  return MoveJob(jobId, {JobState::kPrinting}, JobState::kSpooled).has_value();
}

bool MarkSent(DWORD jobId) {
  const auto record = FindJob(jobId);
  if (record && Sent(record->state)) return true;
  return MoveJob(jobId, {JobState::kPrinting}, JobState::kSent).has_value();
}

bool KeepPrinted(DWORD jobId) { return MoveJob(jobId, {JobState::kSent}, JobState::kPrinted).has_value(); }

bool EndPrinted(DWORD jobId) {
  std::optional<LockedJob> locked;
  return LockJob(jobId, locked) == Change::kDone && locked->record.state == JobState::kSent &&
         RemoveJobFiles(*locked) == Change::kDone;
}

}  // namespace detail

}  // namespace zk::spooler

using namespace zk::spooler;

DWORD StartDocPrinterW(HANDLE printer, DWORD level, BYTE* docInfo) {
  const auto record = detail::HandlePrinter(printer, PRINTER_ACCESS_USE);
  if (!record) return 0;
  if (level != 1) return FailWith(ERROR_INVALID_LEVEL);
  if (docInfo == nullptr) return FailWith(ERROR_INVALID_PARAMETER);
  const auto& info = *reinterpret_cast<const DOC_INFO_1W*>(docInfo);
  JobTable& table = Jobs();
  std::lock_guard lock(table.mutex);
  if (HandleJob(table, printer) != nullptr) return FailWith(ERROR_INVALID_PRINTER_STATE);

  if (!detail::SpoolFolder()) return FailWith(ERROR_PATH_NOT_FOUND);
  OpenJob job;
  job.handle = zk::sync::ObjectOf(printer);
  JobRecord& r = job.record;
  r.submittedMs = zk::CurrentClock().WallMs();
  r.printer = record->name;
  if (info.pDocName != nullptr) r.document = std::u16string(info.pDocName);
  r.datatype = info.pDatatype != nullptr ? std::u16string(info.pDatatype)
                                         : record->datatype.value_or(u"RAW");
  r.user = detail::ThisUser();
  r.machine = MachineName();
  if (info.pOutputFile != nullptr) r.outputFile = std::u16string(info.pOutputFile);
  if (const auto it = table.faults.find(zk::text::FoldCase(record->name));
      it != table.faults.end()) {
    job.faults = it->second;
  }
  if (!CreateJobFiles(job)) return FailWith(ERROR_CANTWRITE);
  const DWORD id = r.id;
  table.open[printer] = std::move(job);
  return id;
}

BOOL StartPagePrinter(HANDLE printer) {
  JobTable& table = Jobs();
  std::lock_guard lock(table.mutex);
  OpenJob* job = HandleJob(table, printer);
  if (job == nullptr) return FALSE;
  if (job->record.state == JobState::kCancelled) return FailWith(ERROR_PRINT_CANCELLED);
  return TRUE;
}

BOOL EndPagePrinter(HANDLE printer) {
  JobTable& table = Jobs();
  std::lock_guard lock(table.mutex);
  OpenJob* job = HandleJob(table, printer);
  if (job == nullptr) return FALSE;
  if (job->record.state == JobState::kCancelled) return FailWith(ERROR_PRINT_CANCELLED);
  ++job->record.pagesSpooled;
  switch (UpdateRecord(job->record)) {
    case Change::kDone: return TRUE;
    case Change::kGone:
      job->record.state = JobState::kCancelled;  // deleted by another process
      return FailWith(ERROR_PRINT_CANCELLED);
    case Change::kDenied:
    case Change::kFailed: break;
  }
  return FailWith(ERROR_CANTWRITE);
}

BOOL WritePrinter(HANDLE printer, void* data, DWORD size, DWORD* written) {
  if (written == nullptr || (data == nullptr && size != 0)) return FailWith(ERROR_INVALID_PARAMETER);
  *written = 0;
  JobTable& table = Jobs();
  std::lock_guard lock(table.mutex);
  OpenJob* job = HandleJob(table, printer);
  if (job == nullptr) return FALSE;
  if (job->record.state == JobState::kCancelled) return FailWith(ERROR_PRINT_CANCELLED);
  std::uint64_t take = size;
  if (job->faults.cancelAfterBytes) {
    const std::uint64_t room =
        *job->faults.cancelAfterBytes - std::min(job->written, *job->faults.cancelAfterBytes);
    if (room == 0 && size != 0) {
      Cancel(*job);
      return FailWith(ERROR_PRINT_CANCELLED);
    }
    take = std::min(take, room);
  }
  if (job->faults.maxBytesPerWrite) {
    take = std::min<std::uint64_t>(take, std::max<DWORD>(*job->faults.maxBytesPerWrite, 1));
  }
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  std::uint64_t done = 0;
  while (done < take) {
    const ssize_t n =
        ::write(job->spool.Get(), bytes + done, static_cast<std::size_t>(take - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      job->written += done;
      *written = static_cast<DWORD>(done);
      return FailWith(ERROR_WRITE_FAULT);
    }
    done += static_cast<std::uint64_t>(n);
  }
  job->written += done;
  *written = static_cast<DWORD>(done);
  return TRUE;
}

BOOL EndDocPrinter(HANDLE printer) {
  JobTable& table = Jobs();
  std::unique_lock lock(table.mutex);
  OpenJob* job = HandleJob(table, printer);
  if (job == nullptr) return FALSE;
  OpenJob ended = std::move(*job);
  table.open.erase(printer);
  // Claimed since its document started, so that no other process takes it
  // for a job whose process is gone; the claim goes on to its despooling.
  if (!FinishJob(ended)) {
    return FailWith(ended.record.state == JobState::kCancelled ? ERROR_PRINT_CANCELLED
                                                           : ERROR_CANTWRITE);
  }
  lock.unlock();
  detail::OnJobSpooled(ended.record, std::move(*ended.claim));
  return TRUE;
}

BOOL AbortPrinter(HANDLE printer) {
  JobTable& table = Jobs();
  std::lock_guard lock(table.mutex);
  OpenJob* job = HandleJob(table, printer);
  if (job == nullptr) return FALSE;
  const DWORD id = job->record.id;
  table.open.erase(printer);
  if (DeleteJobFiles(id) == Change::kFailed) return FailWith(ERROR_PATH_NOT_FOUND);
  return TRUE;
}

BOOL GetJobW(HANDLE printer, DWORD jobId, DWORD level, BYTE* job, DWORD bufferSize, DWORD* needed) {
  if (InMonitorCall()) LogMonitorEvent("GetJobW job=" + std::to_string(jobId) + " level=" + std::to_string(level));
  const auto record = detail::HandlePrinter(printer, detail::kReadRights);
  if (!record) return FALSE;
  {
    JobTable& table = Jobs();
    std::lock_guard lock(table.mutex);
    SweepClosed(table);
  }
  if (level == 2) return detail::GetJobLevel2(printer, jobId, job, bufferSize, needed);
  if (level != 1) return FailWith(ERROR_INVALID_LEVEL);
  const auto find = [&](const std::vector<JobRecord>& in) {
    return std::ranges::find_if(in, [&](const JobRecord& r) {
      return r.id == jobId && zk::text::EqualsNoCase(r.printer, record->name);
    });
  };
  auto jobs = detail::AllJobRecords();
  auto found = find(jobs);
  // A job that left the queue still tells its fate, at no place in it. Its
  // ended record is written before its queue record goes, so a job ending
  // meanwhile is found in one or the other.
  std::optional<JobRecord> ended;
  if (found == jobs.end()) ended = detail::FindEnded(jobId);
  if (ended && !zk::text::EqualsNoCase(ended->printer, record->name)) ended.reset();
  if (jobId == 0 || (found == jobs.end() && !ended)) return FailWith(ERROR_INVALID_PARAMETER);
  const JobRecord r = ended ? *ended : detail::Settled(*found);
  const auto position = ended ? -1 : std::count_if(jobs.cbegin(), found, [&](const JobRecord& other) {
    return zk::text::EqualsNoCase(other.printer, r.printer);
  });

  detail::InfoBuffer out(sizeof(JOB_INFO_1W));
  const auto printerName = out.Text(r.printer);
  const auto machine = out.Text(r.machine);
  const auto user = out.Text(r.user);
  const auto document = out.Text(r.document);
  const auto datatype = out.Text(r.datatype);
  if (!out.Fits(job, bufferSize, needed)) return FALSE;
  JOB_INFO_1W info{};
  info.JobId = r.id;
  info.pPrinterName = detail::InfoBuffer::At<WCHAR>(job, printerName);
  info.pMachineName = detail::InfoBuffer::At<WCHAR>(job, machine);
  info.pUserName = detail::InfoBuffer::At<WCHAR>(job, user);
  info.pDocument = detail::InfoBuffer::At<WCHAR>(job, document);
  info.pDatatype = detail::InfoBuffer::At<WCHAR>(job, datatype);
  info.Status = StatusOf(r.state);
  info.Priority = DEF_PRIORITY;
  info.Position = static_cast<DWORD>(position + 1);
  info.TotalPages = r.pagesSpooled;
  info.PagesPrinted = r.pagesPrinted;
  info.Submitted = SystemTimeOf(r.submittedMs);
  out.Write(job, info);
  return TRUE;
}
