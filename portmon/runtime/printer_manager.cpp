// COUPM_PrinterManager: construction, the printer table and its ids, and the
// public calls.
#include "portmon/runtime/printer_manager_record.h"
#include "portmon/runtime/service_setup.h"

#include "platform/registry/registry.h"
#include "platform/spooler/spooler.h"
#include "platform/sync/event.h"
#include "platform/text/case_fold.h"
#include "platform/win32/errors.h"
#include "platform/win32/last_error.h"
#include "platform/win32/limits.h"
#include "product/product_build.h"

#include <algorithm>
#include <cstring>

namespace {

// Longest driver list read; a longer list is cut to this many chars before splitting, which can
// shorten its last name.
constexpr std::size_t kMaxDriverListChars = 259;


std::vector<std::u16string> SplitDrivers(const WCHAR* names) {
  std::vector<std::u16string> drivers;
  if (names == nullptr) return drivers;
  std::u16string_view all(names);
  if (all.size() > kMaxDriverListChars) all = all.substr(0, kMaxDriverListChars);
  // Splits on '|' and drops empty pieces: "a||b|" yields the pieces "a", "", "b" and an empty
  // rest, giving {"a", "b"}.
  while (!all.empty()) {
    const auto bar = all.find(u'|');
    const auto piece = all.substr(0, bar);
    if (!piece.empty()) drivers.emplace_back(piece);
    // No bar left means the current piece was the last one.
    if (bar == std::u16string_view::npos) break;
    all.remove_prefix(bar + 1);
  }
  return drivers;
}

// Whether the printer already keeps an id under the data key.
bool HoldsId(const std::u16string& name, const std::u16string& dataKey) {
  HANDLE printer = nullptr;
  // Opens with default access only to read the id value; a printer that cannot be opened counts as
  // holding none.
  if (!OpenPrinterW(name.c_str(), &printer, nullptr)) return false;
  DWORD type = 0;
  BYTE data[4] = {};
  DWORD needed = 0;
  // Same test as ReadOrStoreId in printer.cpp, so a printer counted here keeps its stored id when
  // it is added.
  const bool holds = GetPrinterDataExW(printer, dataKey.c_str(), kCouPrinterIdValue, &type, data, sizeof data,
                                       &needed) == ERROR_SUCCESS &&
                     type == REG_DWORD && needed == sizeof data;
  ClosePrinter(printer);
  return holds;
}

}  // namespace

bool OU_PRINTER_MANAGER_RECORD::UsesListedDriver(std::u16string_view driver) const {
  // Exact, case-sensitive match against the split list, unlike printer names, which IdOf compares
  // without case.
  return std::ranges::find(drivers, driver) != drivers.end();
}

void OU_PRINTER_MANAGER_RECORD::StoreNextId() {
  // Persists the counter so ids keep growing across runs; the result of the write is not checked.
  CouSetReigistryValue(HKEY_LOCAL_MACHINE, productKeyPath.c_str(), kCouNextPrinterIdValue, nextId);
}

// Linear search by name; GetName re-reads each printer's level 2 data, so a renamed printer is
// found under its current name. 0 means no match.
DWORD OU_PRINTER_MANAGER_RECORD::IdOf(std::u16string_view name) {
  for (auto& [id, entry] : printers) {
    const WCHAR* current = entry.printer->GetName();
    if (current != nullptr && zk::text::EqualsNoCase(current, name)) return id;
  }
  return 0;
}

DWORD OU_PRINTER_MANAGER_RECORD::AddPrinter(const std::u16string& name) {
  // The lock is recursive because DispatchServerEvent already holds it when it calls here.
  std::lock_guard guard(lock);
  if (IdOf(name) != 0) return 0;
  // Reserves the next id and stores the counter before the printer is opened, so the reserved
  // number is spent even if adding fails below.
  const DWORD n = nextId;
  nextId = n + 1;
  StoreNextId();
  // The reserved id is only the default: ReadOrStoreId keeps an id the printer already stores.
  auto printer = std::make_unique<COUPM_Printer>(name.c_str(), PRINTER_ALL_ACCESS, dataKey.c_str(), n);
  if (!printer->isValid()) return 0;
  auto notifier = std::make_unique<COUPM_PrinterNotifier>(name.c_str());
  if (!notifier->isValid()) return 0;
  const DWORD id = printer->GetId();
  // A stored id at or above the counter moves the counter past it; e.g. stored id 7 with nextId 3
  // sets nextId to 8.
  if (id >= nextId) {
    nextId = id + 1;
    StoreNextId();
  }
  // Keyed by the printer's own id; the entry owns both the printer handle and its notifier.
  printers[id] = Entry{std::move(printer), std::move(notifier)};
  return id;
}

void OU_PRINTER_MANAGER_RECORD::Scan() {
  DWORD needed = 0;
  DWORD count = 0;
  std::vector<BYTE> buffer;
  constexpr DWORD kFlags = PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS;
  // The first call passes an empty buffer to learn the size; each failure with a larger needed
  // size grows the buffer and retries.
  while (!EnumPrintersW(kFlags, nullptr, 2, buffer.data(), static_cast<DWORD>(buffer.size()), &needed, &count)) {
    // Any other error, or no growth, ends the scan with nothing added, so the loop cannot repeat
    // forever.
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || needed <= buffer.size()) return;
    buffer.resize(needed);
  }
  std::vector<std::u16string> withId;
  std::vector<std::u16string> withoutId;
  const auto* infos = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
  for (DWORD i = 0; i < count; ++i) {
    const PRINTER_INFO_2W& info = infos[i];
    // Names beginning with a backslash are skipped, so connections of the \\server\printer form
    // are left out although the enumeration asks for them.
    if (info.pPrinterName == nullptr || info.pPrinterName[0] == u'\\') continue;
    if (info.pDriverName == nullptr || !UsesListedDriver(info.pDriverName)) continue;
    std::u16string name(info.pPrinterName);
    (HoldsId(name, dataKey) ? withId : withoutId).push_back(std::move(name));
  }
  // Printers that keep an id first: their ids push the next id past them
  // before a new printer takes one, even when the next id cannot be stored.
  for (const auto& name : withId) AddPrinter(name);
  for (const auto& name : withoutId) AddPrinter(name);
}

COUPM_PrinterManager::COUPM_PrinterManager(const WCHAR* driverNames, const WCHAR* productKey, const WCHAR* dataKey)
    : record_(new (std::nothrow) OU_PRINTER_MANAGER_RECORD) {
  if (!record_) return;
  try {
    auto& r = *record_;
    // Manual-reset events created unsignaled; WatchLoop resets refreshEvent itself and
    // StartWatching resets stopEvent.
    r.stopEvent.Reset(CreateEventW(TRUE, FALSE, nullptr));
    r.refreshEvent.Reset(CreateEventW(TRUE, FALSE, nullptr));
    r.dataKey = dataKey != nullptr ? std::u16string(dataKey)
                                   : std::u16string(zk::product::CurrentBuild().runtime.printerDataKey);
    r.productKeyPath = zk::rt::ProductKeyPath(productKey);
    // With no stored counter, ids start at 1.
    if (!CouGetReigistryValue(HKEY_LOCAL_MACHINE, r.productKeyPath.c_str(), kCouNextPrinterIdValue, &r.nextId)) {
      r.nextId = 1;
    }
    r.drivers = SplitDrivers(driverNames);
    r.serverNotifier = std::make_unique<COUPM_PrinterNotifier>(nullptr);
    // An invalid server notifier is dropped so WatchLoop never waits on its handle.
    if (!r.serverNotifier->isValid()) r.serverNotifier.reset();
    // Scan runs last, after keys, counter and drivers are set, since AddPrinter and
    // UsesListedDriver need them.
    r.Scan();
  } catch (...) {
  }
}

COUPM_PrinterManager::~COUPM_PrinterManager() {
  // Stops and joins the watch thread before the record it uses is destroyed.
  if (record_) EndWatching();
}

void COUPM_PrinterManager::RegisterWatchClient(const WCHAR* firstName, const WCHAR* secondName, DWORD mask) {
  if (!record_ || firstName == nullptr || secondName == nullptr) return;
  try {
    std::lock_guard guard(record_->lock);
    // Duplicates are kept, and each registration is called separately by Tell.
    record_->clients.push_back({firstName, secondName, mask});
  } catch (...) {
  }
}

void COUPM_PrinterManager::UnregisterWatchClient(const WCHAR* firstName, const WCHAR* secondName) {
  if (!record_ || firstName == nullptr || secondName == nullptr) return;
  std::lock_guard guard(record_->lock);
  const std::u16string_view first(firstName);
  const std::u16string_view second(secondName);
  // Removes every entry whose two names match exactly, case included.
  std::erase_if(record_->clients, [&](const auto& c) { return c.first == first && c.second == second; });
}

BOOL COUPM_PrinterManager::StartWatching(CouPMWatchCallback callback, void* userData) {
  if (!record_ || !record_->stopEvent || !record_->refreshEvent) return FALSE;
  auto& r = *record_;
  std::lock_guard guard(r.lock);
  // Only one watch thread at a time.
  if (r.watchThread.joinable()) return FALSE;
  r.callback = callback;
  r.userData = userData;
  // Clears the stop signal left by a previous EndWatching, or the new thread would quit at once.
  ResetEvent(r.stopEvent.Get());
  try {
    // The thread holds a reference to the record, which stays valid until the destructor's
    // EndWatching joins it.
    r.watchThread = std::thread([&r] { r.WatchLoop(); });
  } catch (...) {
    return FALSE;
  }
  return TRUE;
}

BOOL COUPM_PrinterManager::EndWatching() {
  if (!record_) return FALSE;
  auto& r = *record_;
  std::thread thread;
  {
    std::lock_guard guard(r.lock);
    if (!r.watchThread.joinable()) return FALSE;
    // The thread is moved out under the lock but joined outside it: the watch thread takes the
    // same lock, so joining while holding it would block both.
    thread = std::move(r.watchThread);
  }
  if (!SetEvent(r.stopEvent.Get())) return FALSE;
  thread.join();
  return TRUE;
}

DWORD COUPM_PrinterManager::GetPrinterId(const WCHAR* printerName) {
  if (!record_ || printerName == nullptr) return 0;
  try {
    std::lock_guard guard(record_->lock);
    return record_->IdOf(printerName);
  } catch (...) {
    return 0;
  }
}

BOOL COUPM_PrinterManager::GetPrinterName(DWORD id, WCHAR* out, DWORD capacity) {
  if (!record_ || out == nullptr) return FALSE;
  std::lock_guard guard(record_->lock);
  const auto found = record_->printers.find(id);
  if (found == record_->printers.end()) return FALSE;
  const WCHAR* name = found->second.printer->GetName();
  if (name == nullptr) return FALSE;
  const std::size_t chars = std::char_traits<WCHAR>::length(name) + 1;
  // capacity counts WCHARs including the terminator, so "P1" needs 3.
  if (chars > capacity) return FALSE;
  std::memcpy(out, name, chars * sizeof(WCHAR));
  return TRUE;
}

DWORD COUPM_PrinterManager::WatchedPrinterCount() {
  if (!record_) return 0;
  std::lock_guard guard(record_->lock);
  return static_cast<DWORD>(record_->printers.size());
}
