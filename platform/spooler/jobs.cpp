// Jobs: a document per printer handle, its bytes appended to the job's spool
// file, its record beside it. The open file and the fault state of a job
// live with the handle in this process; the record is what other processes
// see.
#include "platform/spooler/jobs.h"

#include "platform/clock/clock.h"
#include "platform/posix/file_lock.h"
#include "platform/posix/shared_files.h"
#include "platform/posix/unique_fd.h"
#include "platform/spooler/ended_jobs.h"
#include "platform/spooler/info_buffer.h"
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
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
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

// Empty when the spool folder cannot be mapped into the sysroot (a link in
// it leads outside): then no job file may be touched, lest a relative name
// land in the current folder.
std::optional<fs::path> SpoolFolder() { return sysroot::HostPath(sysroot::SpoolDirectory()); }

std::string IdText(DWORD id) {
  char text[16];
  std::snprintf(text, sizeof text, "%05u", static_cast<unsigned>(id));
  return text;
}

std::optional<fs::path> JobFile(DWORD id, const char* extension) {
  auto folder = SpoolFolder();
  if (!folder) return std::nullopt;
  return *folder / (IdText(id) + extension);
}

std::optional<fs::path> SpoolPath(DWORD id) { return JobFile(id, ".SPL"); }
std::optional<fs::path> RecordPath(DWORD id) { return JobFile(id, ".SHD"); }

// A job's data is read by its own user alone (its record by everyone).
constexpr mode_t kSpoolMode = 0600;
// Ids tried for a new job before giving up: one whose files exist already
// (left by a counter another user reset) is passed over.
constexpr int kJobIdTries = 64;

// The next job id of the sysroot, counted in a file under an exclusive lock
// so that processes never hand out the same id. Every user's processes
// count in it; the job's files are then created new (CreateSpoolFile), so
// an id that is taken all the same is never shared.
std::optional<DWORD> NextJobId() {
  UniqueFd fd = posix::OpenSharedFile(sysroot::SharedStateDirectory("spooler") / "next-job-id");
  if (!fd) return std::nullopt;
  if (!posix::LockExclusive(fd.Get())) return std::nullopt;
  char text[16] = {};
  const ssize_t got = ::pread(fd.Get(), text, sizeof text - 1, 0);
  DWORD id = 1;
  if (got > 0) std::from_chars(text, text + got, id);
  if (id == 0) id = 1;
  const int length = std::snprintf(text, sizeof text, "%u", static_cast<unsigned>(id + 1));
  if (::pwrite(fd.Get(), text, static_cast<std::size_t>(length), 0) != length ||
      ::ftruncate(fd.Get(), length) != 0) {
    return std::nullopt;
  }
  return id;  // the lock goes with the descriptor
}

// The job store's lock: a job's files change only under it, so that a
// change read from a record and written back never brings back a job that
// another process deleted meanwhile. Held for a few file operations.
class StoreLock {
 public:
  StoreLock()
      : fd_(posix::OpenSharedFile(sysroot::SharedStateDirectory("spooler") / "jobs.lock")),
        held_(fd_ && posix::LockExclusive(fd_.Get())) {}
  explicit operator bool() const { return held_; }

 private:
  UniqueFd fd_;
  bool held_;
};

// The spool folder is every user's: the record is made new under a name of
// its own, never written through a name another user chose.
bool StoreRecord(const JobRecord& record) {
  const auto path = RecordPath(record.id);
  return path && posix::ReplaceWholeFile(*path, EncodeJobRecord(record), kJobRecordMode);
}

std::optional<JobRecord> LoadRecord(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  return DecodeJobRecord(bytes);
}

// What became of a change to a job's files.
enum class Change { kDone, kGone, kFailed };

// Writes the record of a job that still has one: kGone when it was deleted
// meanwhile (by another process), whose files must not come back.
Change UpdateRecord(const JobRecord& record) {
  const StoreLock lock;
  const auto path = RecordPath(record.id);
  if (!lock || !path) return Change::kFailed;
  if (!fs::exists(*path)) return Change::kGone;
  return StoreRecord(record) ? Change::kDone : Change::kFailed;
}

// Whether the job went to its printer: its monitor reported it sent.
bool Sent(JobState state) { return state == JobState::kSent || state == JobState::kPrinted; }

// Removes the job's files (the job store locked) and keeps it as ended:
// printed when it had been sent, else deleted. kGone when it had no record
// left.
Change RemoveJobFiles(DWORD id) {
  const auto spool = SpoolPath(id);
  const auto recordPath = RecordPath(id);
  if (!spool || !recordPath) return Change::kFailed;
  const auto record = LoadRecord(*recordPath);
  std::error_code error;
  fs::remove(*spool, error);
  if (!fs::remove(*recordPath, error)) return Change::kGone;
  if (record) detail::KeepEnded(*record, Sent(record->state) ? JobState::kPrinted : JobState::kDeleted);
  return Change::kDone;
}

// Removes the job's files: kGone when it had no record left, kFailed when
// the files cannot be found to remove.
Change DeleteJobFiles(DWORD id) {
  const StoreLock lock;
  if (!lock) return Change::kFailed;
  return RemoveJobFiles(id);
}

std::u16string UserName() {
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
      found != nullptr && found->pw_name != nullptr) {
    return text::Widen(found->pw_name);
  }
  return u"user";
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

// Gives a new job its id, its claim and its spool file, made new: an id
// whose file is there already, someone else's or a leftover, is passed over.
bool CreateSpoolFile(OpenJob& job) {
  for (int tries = 0; tries < kJobIdTries; ++tries) {
    const auto id = NextJobId();
    const auto path = id ? SpoolPath(*id) : std::nullopt;
    if (!path) return false;
    auto claim = detail::JobClaim::Take(*id);
    if (!claim) continue;
    UniqueFd spool(::open(path->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kSpoolMode));
    if (!spool) {
      if (errno == EEXIST) continue;
      return false;
    }
    job.record.id = *id;
    job.claim = std::move(claim);
    job.spool = std::move(spool);
    return true;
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
  const auto record = RecordPath(jobId);
  if (!record || !fs::exists(*record)) return std::nullopt;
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
  return LoadRecord(*path);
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
  // Opened before it is read, so a replacement after the read still shows.
  record_.Reset(::open(path->c_str(), O_RDONLY | O_CLOEXEC));
  if (!record_) return false;
  const auto record = LoadRecord(*path);
  if (record && (record->state == JobState::kPrinting || record->state == JobState::kSent)) return true;
  record_.Reset();
  return false;
}

bool DeleteJob(DWORD jobId) {
  JobTable& table = Jobs();
  std::lock_guard lock(table.mutex);
  for (auto& [handle, job] : table.open) {
    if (job.record.id == jobId) {
      Cancel(job);
      return true;
    }
  }
  return jobId != 0 && DeleteJobFiles(jobId) == Change::kDone;
}

std::vector<JobRecord> AllJobRecords() {
  std::vector<JobRecord> jobs;
  const auto folder = SpoolFolder();
  if (!folder) return jobs;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(*folder, error)) {
    if (entry.path().extension() != ".SHD") continue;
    if (auto record = LoadRecord(entry.path())) jobs.push_back(std::move(*record));
  }
  std::ranges::sort(jobs, {}, &JobRecord::id);
  return jobs;
}

namespace {

// Moves a job from one of the states `from` to `to`.
std::optional<JobRecord> MoveJob(DWORD jobId, std::initializer_list<JobState> from, JobState to,
                                 const std::function<void(DWORD)>& whileLocked = {}) {
  const StoreLock lock;
  if (!lock) return std::nullopt;
  auto record = FindJob(jobId);
  if (!record || std::ranges::find(from, record->state) == from.end()) return std::nullopt;
  if (whileLocked) whileLocked(jobId);
  record->state = to;
  if (!StoreRecord(*record)) return std::nullopt;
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

bool MarkSent(DWORD jobId) {
  const auto record = FindJob(jobId);
  if (record && Sent(record->state)) return true;
  return MoveJob(jobId, {JobState::kPrinting}, JobState::kSent).has_value();
}

bool KeepPrinted(DWORD jobId) { return MoveJob(jobId, {JobState::kSent}, JobState::kPrinted).has_value(); }

bool EndPrinted(DWORD jobId) {
  const StoreLock lock;
  if (!lock) return false;
  const auto record = FindJob(jobId);
  return record && record->state == JobState::kSent && RemoveJobFiles(jobId) == Change::kDone;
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

  if (!SpoolFolder()) return FailWith(ERROR_PATH_NOT_FOUND);
  OpenJob job;
  job.handle = zk::sync::ObjectOf(printer);
  if (!CreateSpoolFile(job)) return FailWith(ERROR_CANTWRITE);
  JobRecord& r = job.record;
  r.submittedMs = zk::CurrentClock().WallMs();
  r.printer = record->name;
  if (info.pDocName != nullptr) r.document = std::u16string(info.pDocName);
  r.datatype = info.pDatatype != nullptr ? std::u16string(info.pDatatype)
                                         : record->datatype.value_or(u"RAW");
  r.user = UserName();
  r.machine = MachineName();
  if (info.pOutputFile != nullptr) r.outputFile = std::u16string(info.pOutputFile);
  if (const auto it = table.faults.find(zk::text::FoldCase(record->name));
      it != table.faults.end()) {
    job.faults = it->second;
  }
  if (!StoreRecord(r)) {
    DeleteJobFiles(r.id);
    return FailWith(ERROR_CANTWRITE);
  }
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
  // A job that left the queue still tells its fate, at no place in it. It
  // moves from the queue to the ended jobs under the store lock: looked for
  // again under it, a job ending meanwhile is found in one or the other.
  std::optional<JobRecord> ended;
  if (found == jobs.end()) {
    const StoreLock lock;
    jobs = detail::AllJobRecords();
    found = find(jobs);
    if (found == jobs.end()) ended = detail::FindEnded(jobId);
  }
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
