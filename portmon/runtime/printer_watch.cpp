// The printer manager's watch thread and the events it hands to watch
// clients.
#include "portmon/runtime/printer_manager_record.h"

#include "platform/sync/event.h"
#include "platform/sync/wait.h"
#include "platform/text/case_fold.h"

#include <memory>

namespace {

// These bits are copied straight into client flags, which relies on them equalling
// RTOU_PM_NOTIFY_JOB_CREATE, _STATUS_CHANGE and _DELETE (0x100, 0x200, 0x400).
constexpr DWORD kJobChanges = PRINTER_CHANGE_ADD_JOB | PRINTER_CHANGE_SET_JOB | PRINTER_CHANGE_DELETE_JOB;

// Frees the built record on every return path of the dispatch methods.
struct EventDeleter {
  void operator()(OU_PM_PRINTER_NOTIFY_tag* event) const { COU_PortableStruct::FreeStaticStruct(event); }
};
using EventRecord = std::unique_ptr<OU_PM_PRINTER_NOTIFY_tag, EventDeleter>;

}  // namespace

// Each caller in this file holds the lock while calling here.
void OU_PRINTER_MANAGER_RECORD::Tell(const WCHAR*, DWORD printerId, DWORD jobId, DWORD flags) {
  if (callback == nullptr) return;
  // A callback may change the client list; tell those registered now.
  const std::vector<Client> now = clients;
  for (const Client& c : now) {
    // Each client gets only the flags in its mask; a client whose mask misses them all, or an
    // event with flags 0, calls nothing.
    if ((c.mask & flags) == 0) continue;
    callback(c.first.c_str(), c.second.c_str(), printerId, jobId, flags & c.mask, userData);
  }
}

void OU_PRINTER_MANAGER_RECORD::DispatchPrinterEvent(DWORD id) {
  std::lock_guard guard(lock);
  const auto found = printers.find(id);
  if (found == printers.end()) return;
  COU_PortableStruct items;
  if (!found->second.notifier->NextEvent(items)) return;
  const EventRecord event(COUPM_PrinterNotifier::BuildEventStruct(items));
  if (!event) return;
  COUPM_Printer& printer = *found->second.printer;
  DWORD flags = 0;
  bool remove = false;
  // A deletion overrides every other change in the same event.
  if (event->change & PRINTER_CHANGE_DELETE_PRINTER) {
    flags = RTOU_PM_NOTIFY_PRINTER_DELETE;
    remove = true;
  } else {
    if (event->change & PRINTER_CHANGE_SET_PRINTER) flags |= RTOU_PM_NOTIFY_PRINTER_STATUS_CHANGE;
    if (event->printerName != nullptr) {
      const WCHAR* cached = printer.GetCachedName();
      // A name that differs other than by case counts as a rename; GetName refreshes the cache so
      // Tell below passes the new name. Rename sets its flags with =, replacing the status bit set
      // above.
      if (cached == nullptr || !zk::text::EqualsNoCase(cached, event->printerName)) {
        printer.GetName();
        flags = RTOU_PM_NOTIFY_PRINTER_RENAME | RTOU_PM_NOTIFY_PRINTER_STATUS_CHANGE;
      }
    }
    flags |= event->change & kJobChanges;
  }
  Tell(printer.GetCachedName(), id, event->jobId, flags);
  // The entry is erased only after telling, so the cached name is still there; erasing closes its
  // printer and notifier.
  if (remove) printers.erase(id);
}

void OU_PRINTER_MANAGER_RECORD::DispatchServerEvent() {
  std::lock_guard guard(lock);
  if (!serverNotifier) return;
  COU_PortableStruct items;
  if (!serverNotifier->NextEvent(items)) return;
  const EventRecord event(COUPM_PrinterNotifier::BuildEventStruct(items));
  if (!event) return;
  DWORD flags = 0;
  DWORD id = 0;
  // A server change that is not an add of a printer with a listed driver leaves flags 0, so Tell
  // calls no client.
  if ((event->change & PRINTER_CHANGE_ADD_PRINTER) && event->driverName != nullptr &&
      UsesListedDriver(event->driverName) && event->printerName != nullptr) {
    // AddPrinter returns 0 for a name already watched or a printer that cannot be added; the flags
    // still report an add.
    id = AddPrinter(event->printerName);
    flags = RTOU_PM_NOTIFY_PRINTER_ADD;
  }
  Tell(event->printerName, id, event->jobId, flags);
}

void OU_PRINTER_MANAGER_RECORD::WatchLoop() {
  for (;;) {
    // The wait list is rebuilt on each pass, so printers added or erased by the last dispatch take
    // effect.
    std::vector<HANDLE> waits;
    std::vector<DWORD> ids;
    bool hasServer = false;
    {
      std::lock_guard guard(lock);
      // Fixed order: stop at 0, refresh at 1, the server at 2 when present, then each printer in
      // the order of ids.
      waits = {stopEvent.Get(), refreshEvent.Get()};
      if (serverNotifier) {
        waits.push_back(static_cast<HANDLE>(*serverNotifier));
        hasServer = true;
      }
      for (const auto& [id, entry] : printers) {
        waits.push_back(static_cast<HANDLE>(*entry.notifier));
        ids.push_back(id);
      }
    }
    // Beyond 64 handles the runtime's own wait splits the list.
    const DWORD r = CouWaitForMultipleObjects(static_cast<DWORD>(waits.size()), waits.data(), FALSE, INFINITE);
    // Any result past the list ends the thread without telling clients.
    if (r >= waits.size()) return;  // a failed wait would fail again
    if (r == 0) {
      std::lock_guard guard(lock);
      // Every client whose mask has the shutdown bit is told before the thread ends.
      Tell(nullptr, 0, 0, OU_PM_EVENT_SHUTDOWN);
      return;
    }
    if (r == 1) {
      // Cleared here, or the set event would be seen again at once.
      ResetEvent(refreshEvent.Get());
      continue;
    }
    if (hasServer && r == 2) {
      DispatchServerEvent();
      continue;
    }
    // Printer handles start at 3 with the server and at 2 without; e.g. r = 4 with the server
    // picks ids[1].
    DispatchPrinterEvent(ids[r - (hasServer ? 3 : 2)]);
  }
}
