// Despooling: a spooled job of a printer whose port belongs to an installed
// monitor is fed to that port on a job thread of this process, once its turn
// at the port has come (port_queue.h).
#include "platform/posix/unique_fd.h"
#include "platform/spooler/jobs.h"
#include "platform/spooler/job_files.h"
#include "platform/spooler/jobs_internal.h"
#include "platform/spooler/monitor_events.h"
#include "platform/spooler/monitor_host_internal.h"
#include "platform/spooler/port_queue.h"
#include "platform/spooler/spooler_store.h"
#include "platform/sync/thread.h"
#include "platform/text/utf.h"
#include "platform/win32/last_error.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <list>
#include <set>
#include <memory>
#include <mutex>
#include <vector>

namespace zk::spooler {
namespace {

struct JobThreads {
  std::mutex mutex;
  DespoolOptions options;
  std::list<zk::Thread> threads;  // joined when they go
  // The jobs the threads have, under a lock of their own: a thread takes it
  // as it ends, which may be while the threads are joined under `mutex`.
  std::mutex jobsMutex;
  std::multiset<DWORD> jobs;

  ~JobThreads() {
    std::lock_guard lock(mutex);
    threads.clear();
  }
};

JobThreads& Threads() {
  static JobThreads threads;
  return threads;
}

std::string Line(const char* call, DWORD jobId, BOOL ok) {
  return std::string(call) + " job=" + std::to_string(jobId) + " ok=" + std::to_string(ok) +
         (ok ? "" : " error=" + std::to_string(GetLastError()));
}

enum class Fed {
  kAll,
  kStopped,     // a write failed or the job went meanwhile
  kUnreadable,  // the spool file could not be read: the job is not the port's fault
};

// Feeds the spool file to the port.
Fed FeedPort(const MONITOR2& table, HANDLE port, const JobRecord& job, const DespoolOptions& options) {
  const auto path = JobSpoolFile(job.id);
  if (!path) return Fed::kStopped;
  // Never through a link, and only the job's own data.
  auto file = detail::OpenRegular(*path, O_RDONLY);
  if (!file || !detail::OwnedByJobsUser(job, file->info.st_uid)) return Fed::kUnreadable;
  const posix::UniqueFd fd = std::move(file->fd);
  ::fcntl(fd.Get(), F_SETFL, ::fcntl(fd.Get(), F_GETFL) & ~O_NONBLOCK);
  detail::JobWatch watch(job.id);
  std::vector<BYTE> chunk(std::max<DWORD>(options.chunkSize, 1));
  std::uint64_t offset = 0;
  std::uint64_t calls = 0;
  // One line for the writes that went through, one for a failed one.
  struct Summary {
    DWORD job;
    const std::uint64_t& calls;
    const std::uint64_t& bytes;
    ~Summary() {
      LogMonitorEvent("WritePort job=" + std::to_string(job) + " calls=" + std::to_string(calls) +
                      " bytes=" + std::to_string(bytes));
    }
  } summary{job.id, calls, offset};
  for (;;) {
    const ssize_t got = ::read(fd.Get(), chunk.data(), chunk.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return Fed::kUnreadable;
    if (got == 0) return Fed::kAll;
    if (options.beforeWrite) options.beforeWrite(job.id, offset);
    DWORD done = 0;
    while (done < static_cast<DWORD>(got)) {
      if (!watch.StillPrinting()) {
        LogMonitorEvent("Despool job=" + std::to_string(job.id) + " deleted");
        return Fed::kStopped;
      }
      DWORD written = 0;
      const BOOL ok = table.pfnWritePort(port, chunk.data() + done, static_cast<DWORD>(got) - done, &written);
      if (!ok || written == 0) {
        LogMonitorEvent(Line("WritePort", job.id, ok) + " at=" + std::to_string(offset + done));
        return Fed::kStopped;
      }
      ++calls;
      done += written;
    }
    offset += static_cast<std::uint64_t>(got);
  }
}

// Called with the job claimed; the claim goes once the job's last change at
// its port is made, so no reader takes it for a job whose process is gone.
DWORD Despool(const std::shared_ptr<detail::LoadedMonitor>& monitor, const JobRecord& job,
              const std::u16string& portName, const DespoolOptions& options) {
  const auto turn = detail::AwaitTurn(job, portName, options.beforeQueueWait);
  if (!turn) return 0;  // it went, or is in error
  MonitorCallScope scope;
  const MONITOR2& table = monitor->table;
  HANDLE port = nullptr;
  std::u16string name = portName;
  const BOOL opened = table.pfnOpenPort != nullptr && table.pfnOpenPort(monitor->handle, name.data(), &port);
  LogMonitorEvent(Line("OpenPort", job.id, opened));
  if (!opened) return 1;
  std::u16string printer = job.printer;
  std::u16string document = job.document.value_or(u"");
  std::u16string datatype = job.datatype;
  DOC_INFO_1W info{job.document ? document.data() : nullptr, nullptr, datatype.data()};
  const BOOL started = table.pfnStartDocPort(port, printer.data(), job.id, 1, reinterpret_cast<BYTE*>(&info));
  LogMonitorEvent(Line("StartDocPort", job.id, started));
  Fed fed = Fed::kStopped;
  if (started) {
    fed = FeedPort(table, port, job, options);
    if (fed == Fed::kUnreadable) LogMonitorEvent("Despool job=" + std::to_string(job.id) + " unreadable");
    LogMonitorEvent(Line("EndDocPort", job.id, table.pfnEndDocPort(port)));
  }
  LogMonitorEvent(Line("ClosePort", job.id, table.pfnClosePort(port)));
  if (!started || fed == Fed::kUnreadable) {
    // The port refused the job or never got all of it through no fault of
    // its own: the job waits, in error, for a user to restart or delete it,
    // unless it was deleted meanwhile.
    if (detail::MarkJobError(job.id, options.whileMarkingError)) {
      LogMonitorEvent("Despool job=" + std::to_string(job.id) + " error");
    }
    return 0;
  }
  // Printed only when its monitor reported it sent; a job deleted meanwhile
  // stays deleted.
  const auto record = ReadPrinter(job.printer);
  const bool keep = record && (record->attributes & PRINTER_ATTRIBUTE_KEEPPRINTEDJOBS) != 0;
  if (keep ? detail::KeepPrinted(job.id) : detail::EndPrinted(job.id)) return 0;
  // Ended by its port without being sent, nor deleted: it waits, in error,
  // for a user to restart or delete it.
  if (detail::MarkJobError(job.id, options.whileMarkingError)) {
    LogMonitorEvent("Despool job=" + std::to_string(job.id) + " not sent");
  }
  return 0;
}

}  // namespace

namespace detail {

bool OnJobSpooled(const JobRecord& job, JobClaim claim) {
  const auto printer = ReadPrinter(job.printer);
  if (!printer || !printer->port) return false;
  // The port's monitor first, so the host outlives the job threads at exit.
  auto monitor = PortMonitor(*printer->port);
  if (!monitor) return false;
  JobThreads& threads = Threads();
  std::lock_guard lock(threads.mutex);
  const DespoolOptions options = threads.options;
  const std::u16string port = *printer->port;
  try {
    auto held = std::make_shared<JobClaim>(std::move(claim));
    {
      std::lock_guard jobsLock(threads.jobsMutex);
      threads.jobs.insert(job.id);
    }
    threads.threads.emplace_back(
        [monitor, job, port, options, held]() {
          const DWORD result = Despool(monitor, job, port, options);
          held->Release();  // the thread's function may outlive the thread
          JobThreads& all = Threads();
          std::lock_guard jobsLock(all.jobsMutex);
          all.jobs.erase(all.jobs.find(job.id));
          return result;
        });
  } catch (...) {
    std::lock_guard jobsLock(threads.jobsMutex);
    if (const auto it = threads.jobs.find(job.id); it != threads.jobs.end()) threads.jobs.erase(it);
    LogMonitorEvent("Despool job=" + std::to_string(job.id) + " no job thread");
    return false;
  }
  return true;
}

}  // namespace detail

void SetDespoolOptions(const DespoolOptions& options) {
  JobThreads& threads = Threads();
  std::lock_guard lock(threads.mutex);
  threads.options = options;
}

bool Despools(DWORD jobId) {
  JobThreads& threads = Threads();
  std::lock_guard lock(threads.jobsMutex);
  return threads.jobs.contains(jobId);
}

void WaitForDespool() {
  JobThreads& threads = Threads();
  std::list<zk::Thread> ended;
  {
    std::lock_guard lock(threads.mutex);
    ended.swap(threads.threads);
  }
  ended.clear();  // each waits for its thread
}

}  // namespace zk::spooler
