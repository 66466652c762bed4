// Change notifications: a waitable object per FindFirstPrinterChangeNotification
// with its own bounded queue of notify data.
#include "platform/spooler/printer_notify.h"

#include "platform/spooler/jobs.h"
#include "platform/spooler/printer_changes.h"
#include "platform/spooler/printer_handle.h"
#include "platform/spooler/printer_notify_internal.h"
#include "platform/sync/dispatcher.h"
#include "platform/sync/level_fd.h"
#include "platform/text/case_fold.h"
#include "platform/win32/errors.h"
#include "platform/win32/last_error.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

namespace zk::spooler::detail {

namespace {

// One notify datum before packing. Type and field say what it is, and id names the job (0 for
// printer fields). The payload is either value, when isDword is set, or bytes, which hold UTF-16
// text with its terminator.
struct Entry {
  WORD type = 0;
  WORD field = 0;
  DWORD id = 0;
  bool isDword = false;
  DWORD value = 0;
  std::vector<std::uint8_t> bytes;
};

// Sizes bytes for the text plus one char16_t. Because resize zero-fills, copying only the text
// leaves a zero terminator at the end; for example, "Lp" gives 6 bytes.
Entry TextEntry(WORD type, WORD field, DWORD id, std::u16string_view text) {
  Entry e{type, field, id, false, 0, {}};
  e.bytes.resize((text.size() + 1) * sizeof(char16_t));
  std::memcpy(e.bytes.data(), text.data(), text.size() * sizeof(char16_t));
  return e;
}

Entry DwordEntry(WORD type, WORD field, DWORD id, DWORD value) { return Entry{type, field, id, true, value, {}}; }

// The value of one printer field, when the stand-in keeps it.
std::optional<Entry> PrinterField(WORD field, const PrinterRecord& p) {
  // Turns an absent optional into no entry, so a field the printer lacks is simply left out of the
  // data rather than sent empty.
  const auto text = [&](const std::optional<std::u16string>& t) -> std::optional<Entry> {
    if (!t) return std::nullopt;
    return TextEntry(PRINTER_NOTIFY_TYPE, field, 0, *t);
  };
  switch (field) {
    case PRINTER_NOTIFY_FIELD_PRINTER_NAME:
      return TextEntry(PRINTER_NOTIFY_TYPE, field, 0, p.name);
    case PRINTER_NOTIFY_FIELD_PORT_NAME:
      return text(p.port);
    case PRINTER_NOTIFY_FIELD_DRIVER_NAME:
      return text(p.driver);
    case PRINTER_NOTIFY_FIELD_PRINT_PROCESSOR:
      return text(p.printProcessor);
    case PRINTER_NOTIFY_FIELD_DATATYPE:
      return text(p.datatype);
    case PRINTER_NOTIFY_FIELD_ATTRIBUTES:
      return DwordEntry(PRINTER_NOTIFY_TYPE, field, 0, p.attributes);
    case PRINTER_NOTIFY_FIELD_STATUS:
      // Status and job count are looked up afresh by name on each call, not taken from the record.
      return DwordEntry(PRINTER_NOTIFY_TYPE, field, 0, PrinterStatus(p.name));
    case PRINTER_NOTIFY_FIELD_CJOBS:
      return DwordEntry(PRINTER_NOTIFY_TYPE, field, 0, static_cast<DWORD>(PrinterJobs(p.name).size()));
    // Any other field, PRINTER_NOTIFY_FIELD_DEVMODE included, produces no entry.
    default:
      return std::nullopt;
  }
}

// Job entries carry the job's id so the receiver can tell which job each datum belongs to; only
// three job fields produce data.
std::optional<Entry> JobField(WORD field, const PrinterRecord& p, const JobNote& job) {
  switch (field) {
    case JOB_NOTIFY_FIELD_PRINTER_NAME:
      return TextEntry(JOB_NOTIFY_TYPE, field, job.id, p.name);
    case JOB_NOTIFY_FIELD_DOCUMENT:
      return TextEntry(JOB_NOTIFY_TYPE, field, job.id, job.document);
    case JOB_NOTIFY_FIELD_STATUS:
      return DwordEntry(JOB_NOTIFY_TYPE, field, job.id, job.status);
    default:
      return std::nullopt;
  }
}

// The waitable behind one notification handle. Queue appends data and raises the fd, and Take
// lowers it and hands everything over. The name, pending change bits, queue and discard flag are
// guarded by mutex_, while signalled_ is guarded by the dispatcher lock that waiters read it
// under.
class ChangeNotification final : public sync::Waitable {
 public:
  ChangeNotification(std::optional<std::u16string> printer, DWORD filter, std::vector<WORD> printerFields,
                     std::vector<WORD> jobFields, sync::LevelFd fd)
      : printer_(std::move(printer)),
        filter_(filter),
        printerFields_(std::move(printerFields)),
        jobFields_(std::move(jobFields)),
        fd_(std::move(fd)) {}

  bool SignalledFor(std::uint64_t) const override { return signalled_; }
  // Acquire changes nothing, so the signal stays up until Take lowers it.
  bool Acquire(std::uint64_t) override { return false; }
  int ReadyFd() const override { return fd_.Get(); }

  // A notification with no printer name was opened on the server handle.
  bool IsServer() const { return !printer_; }
  // Matching ignores case, and a server notification never matches a printer name.
  bool Watches(std::u16string_view printer) const {
    std::lock_guard lock(mutex_);
    return printer_ && text::EqualsNoCase(*printer_, printer);
  }
  void Rename(std::u16string_view newName) {
    std::lock_guard lock(mutex_);
    printer_ = std::u16string(newName);
  }
  std::optional<std::u16string> Printer() const {
    std::lock_guard lock(mutex_);
    return printer_;
  }

  // Masks the change with the filter first, so unwanted changes neither queue data nor signal. Job
  // data is built only when a job is given and a job bit survives the mask. For example, filter
  // PRINTER_CHANGE_JOB with change 0x202 gives wanted 0x200, so only job fields are queued.
  void Queue(DWORD change, const PrinterRecord& p, const std::optional<JobNote>& job) {
    const DWORD wanted = change & filter_;
    if (wanted == 0) return;
    // Entries are built before mutex_ is taken, so status and job lookups run outside the lock.
    std::vector<Entry> entries;
    if (job && (wanted & PRINTER_CHANGE_JOB)) {
      for (const WORD field : jobFields_) {
        if (auto e = JobField(field, p, *job)) entries.push_back(std::move(*e));
      }
    }
    if (wanted & PRINTER_CHANGE_PRINTER) {
      for (const WORD field : printerFields_) {
        if (auto e = PrinterField(field, p)) entries.push_back(std::move(*e));
      }
    }
    {
      std::lock_guard lock(mutex_);
      changes_ |= wanted;
      // Overflow is all or nothing: once a batch would push the queue past kNotifyQueueLimit, the
      // queue is cleared and later batches are dropped until Take reports the discard. Change bits
      // still accumulate meanwhile. For example, 250 queued plus 10 new is dropped.
      if (discarded_ || queue_.size() + entries.size() > kNotifyQueueLimit) {
        discarded_ = true;
        queue_.clear();
      } else {
        std::move(entries.begin(), entries.end(), std::back_inserter(queue_));
      }
    }
    // The signal is raised only after the data is in the queue, so a waiter woken by it finds the
    // data.
    std::lock_guard lock(sync::DispatcherLock());
    signalled_ = true;
    fd_.Raise();
  }

  // Everything queued, or the current values with `refresh`.
  DWORD Take(bool refresh, std::vector<Entry>& entries, bool& discarded) {
    {
      // Lowering before reading the queue means a Queue landing in between raises the signal
      // again. At worst this gives a wake with nothing new, never data left behind without a
      // signal.
      std::lock_guard lock(sync::DispatcherLock());
      signalled_ = false;
      fd_.Lower();
    }
    std::lock_guard lock(mutex_);
    // The change bits are returned and reset on both paths.
    const DWORD changes = changes_;
    changes_ = 0;
    // A refresh throws away the queue and its discard state and answers with the current values
    // instead.
    if (refresh) {
      queue_.clear();
      discarded_ = false;
      discarded = false;
      entries = Current();
      return changes;
    }
    discarded = discarded_;
    discarded_ = false;
    // Clearing after the move puts queue_ back in a known empty state.
    entries = std::move(queue_);
    queue_.clear();
    return changes;
  }

  // With no fields asked for, FindNextPrinterChangeNotification returns no data block at all.
  bool WantsData() const { return !printerFields_.empty() || !jobFields_.empty(); }

 private:
  // Under mutex_.
  std::vector<Entry> Current() const {
    std::vector<Entry> entries;
    std::vector<std::u16string> names;
    // A printer notification reads its one printer, and a server notification reads every listed
    // printer. A printer that cannot be read is skipped.
    if (printer_) {
      names.push_back(*printer_);
    } else {
      names = ListPrinters();
    }
    for (const auto& name : names) {
      const auto p = ReadPrinter(name);
      if (!p) continue;
      for (const WORD field : printerFields_) {
        if (auto e = PrinterField(field, *p)) entries.push_back(std::move(*e));
      }
      // Job data is produced only for a printer notification. In a refresh, only
      // JOB_NOTIFY_FIELD_PRINTER_NAME yields job entries; other requested job fields are left out.
      if (!printer_) continue;
      for (const DWORD id : PrinterJobs(name)) {
        for (const WORD field : jobFields_) {
          if (field == JOB_NOTIFY_FIELD_PRINTER_NAME) entries.push_back(TextEntry(JOB_NOTIFY_TYPE, field, id, p->name));
        }
      }
    }
    return entries;
  }

  mutable std::mutex mutex_;
  std::optional<std::u16string> printer_;
  const DWORD filter_;
  const std::vector<WORD> printerFields_;
  const std::vector<WORD> jobFields_;
  // Union of the wanted bits since the last Take.
  DWORD changes_ = 0;
  std::vector<Entry> queue_;
  // Set on overflow, and stays set until Take reports it.
  bool discarded_ = false;
  // Under the dispatcher lock.
  bool signalled_ = false;
  sync::LevelFd fd_;
};

// Holds weak references only, so this registry never keeps a notification alive.
struct Listeners {
  std::mutex mutex;
  std::vector<std::weak_ptr<ChangeNotification>> all;

  // Prunes expired entries while collecting strong references. Callers then work on a snapshot
  // outside the mutex, and each notification stays alive for the whole call.
  std::vector<std::shared_ptr<ChangeNotification>> Live() {
    std::lock_guard lock(mutex);
    std::vector<std::shared_ptr<ChangeNotification>> live;
    std::erase_if(all, [&](const auto& weak) {
      auto strong = weak.lock();
      if (!strong) return true;
      live.push_back(std::move(strong));
      return false;
    });
    return live;
  }
};

Listeners& AllListeners() {
  static Listeners listeners;
  return listeners;
}

// Builds one calloc block: the header, the data array, then text payloads each rounded up to 8
// bytes, with pBuf pointing into the block so one free releases it all. The array keeps at least
// one slot to match aData[1]. For example, one 6-byte text needs the head plus one data slot plus
// 8.
PRINTER_NOTIFY_INFO* Pack(const std::vector<Entry>& entries, DWORD flags) {
  constexpr std::size_t kHead = offsetof(PRINTER_NOTIFY_INFO, aData);
  const std::size_t count = std::max<std::size_t>(entries.size(), 1);
  std::size_t size = kHead + count * sizeof(PRINTER_NOTIFY_INFO_DATA);
  for (const auto& e : entries) size += (e.bytes.size() + 7) & ~std::size_t{7};
  // calloc zeroes the padding between payloads and the unused second DWORD of value entries.
  auto* block = static_cast<std::uint8_t*>(std::calloc(1, size));
  if (block == nullptr) return nullptr;
  auto* info = reinterpret_cast<PRINTER_NOTIFY_INFO*>(block);
  info->Version = 2;
  info->Flags = flags;
  // Count is the real number of entries, 0 when there are none, even though one slot is allocated.
  info->Count = static_cast<DWORD>(entries.size());
  auto* data = reinterpret_cast<PRINTER_NOTIFY_INFO_DATA*>(block + kHead);
  std::uint8_t* tail = block + kHead + count * sizeof(PRINTER_NOTIFY_INFO_DATA);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const Entry& e = entries[i];
    data[i].Type = e.type;
    data[i].Field = e.field;
    data[i].Id = e.id;
    if (e.isDword) {
      data[i].NotifyData.adwData[0] = e.value;
      continue;
    }
    std::memcpy(tail, e.bytes.data(), e.bytes.size());
    data[i].NotifyData.Data.cbBuf = static_cast<DWORD>(e.bytes.size());
    data[i].NotifyData.Data.pBuf = tail;
    // Advancing by the same rounded size used in the size sum keeps the writes inside the block.
    tail += (e.bytes.size() + 7) & ~std::size_t{7};
  }
  return info;
}

}  // namespace

// Server notifications get only the add and delete bits and no job data, while printer
// notifications get every bit except ADD_PRINTER. For example, change 0x3 queues 0x1 on the server
// and 0x2 on watchers of that printer.
void RaiseChange(DWORD change, const PrinterRecord& printer, const std::optional<JobNote>& job) {
  constexpr DWORD kServerChanges = PRINTER_CHANGE_ADD_PRINTER | PRINTER_CHANGE_DELETE_PRINTER;
  for (const auto& n : AllListeners().Live()) {
    if (n->IsServer()) {
      if (change & kServerChanges) n->Queue(change & kServerChanges, printer, std::nullopt);
    } else if (n->Watches(printer.name)) {
      n->Queue(change & ~PRINTER_CHANGE_ADD_PRINTER, printer, job);
    }
  }
}

// The old name is matched ignoring case, and each match is renamed in place.
void FollowRename(std::u16string_view name, std::u16string_view newName) {
  for (const auto& n : AllListeners().Live()) {
    if (n->Watches(name)) n->Rename(newName);
  }
}

}  // namespace zk::spooler::detail

using namespace zk::spooler::detail;

HANDLE FindFirstPrinterChangeNotification(HANDLE printer, DWORD filter, DWORD, const PRINTER_NOTIFY_OPTIONS* options) {
  std::optional<std::u16string> name;
  // A printer handle must grant read rights through HandlePrinter. A server handle leaves the name
  // empty, so the notification watches printer adds and deletes; any other handle is refused. The
  // third argument is unused.
  if (const auto handle = std::dynamic_pointer_cast<PrinterHandle>(zk::sync::ObjectOf(printer))) {
    const auto record = HandlePrinter(printer, kReadRights);
    if (!record) return INVALID_HANDLE_VALUE;
    name = record->name;
  } else if (!std::dynamic_pointer_cast<ServerHandle>(zk::sync::ObjectOf(printer))) {
    SetLastError(ERROR_INVALID_HANDLE);
    return INVALID_HANDLE_VALUE;
  }
  std::vector<WORD> printerFields;
  std::vector<WORD> jobFields;
  if (options != nullptr) {
    if (options->Version != 2 || (options->Count != 0 && options->pTypes == nullptr)) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return INVALID_HANDLE_VALUE;
    }
    for (DWORD i = 0; i < options->Count; ++i) {
      const PRINTER_NOTIFY_OPTIONS_TYPE& type = options->pTypes[i];
      // Any type other than JOB_NOTIFY_TYPE is taken as printer fields, and duplicate fields are
      // kept as given.
      auto& fields = type.Type == JOB_NOTIFY_TYPE ? jobFields : printerFields;
      if (type.Count != 0 && type.pFields == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
      }
      fields.insert(fields.end(), type.pFields, type.pFields + type.Count);
    }
  }
  auto fd = zk::sync::LevelFd::Create(false);
  if (!fd) {
    // A failure to create the readiness descriptor becomes the last error through errno.
    zk::sync::SetResourceError(errno);
    return INVALID_HANDLE_VALUE;
  }
  auto notification = std::make_shared<ChangeNotification>(std::move(name), filter, std::move(printerFields),
                                                           std::move(jobFields), std::move(*fd));
  // Registration happens only after OpenHandle succeeds, so a failed open never leaves a listener
  // behind.
  HANDLE handle = zk::sync::OpenHandle(notification);
  if (handle == nullptr) return INVALID_HANDLE_VALUE;
  Listeners& listeners = AllListeners();
  std::lock_guard lock(listeners.mutex);
  listeners.all.push_back(notification);
  return handle;
}

BOOL FindNextPrinterChangeNotification(HANDLE change, DWORD* changes, const PRINTER_NOTIFY_OPTIONS* options,
                                       PRINTER_NOTIFY_INFO** info) {
  const auto notification = zk::sync::ObjectAs<ChangeNotification>(change);
  // A handle that is not a change notification gives FALSE.
  if (!notification) return FALSE;
  const bool refresh = options != nullptr && (options->Flags & PRINTER_NOTIFY_OPTIONS_REFRESH) != 0;
  std::vector<Entry> entries;
  bool discarded = false;
  const DWORD taken = notification->Take(refresh, entries, discarded);
  if (changes != nullptr) *changes = taken;
  // With no info pointer, the queued data are still taken and then dropped.
  if (info == nullptr) return TRUE;
  *info = nullptr;
  if (!notification->WantsData()) return TRUE;
  *info = Pack(entries, discarded ? PRINTER_NOTIFY_INFO_DISCARDED : 0);
  if (*info == nullptr) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  return TRUE;
}

BOOL FindClosePrinterChangeNotification(HANDLE change) {
  // The type is checked first so this call never closes handles of other kinds.
  if (!zk::sync::ObjectAs<ChangeNotification>(change)) return FALSE;
  return CloseHandle(change);
}

BOOL FreePrinterNotifyInfo(PRINTER_NOTIFY_INFO* info) {
  // Pairs with the calloc in Pack, and free accepts null.
  std::free(info);
  return TRUE;
}
