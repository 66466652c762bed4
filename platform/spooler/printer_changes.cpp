// Printer and job changes that raise notifications; renames that open
// handles follow.
#include "platform/spooler/printer_changes.h"

#include "platform/registry/reg_key.h"
#include "platform/registry/typed_value.h"
#include "platform/spooler/default_printer.h"
#include "platform/spooler/jobs.h"
#include "platform/spooler/printer_notify.h"
#include "platform/spooler/printer_notify_internal.h"
#include "platform/spooler/spooler.h"
#include "platform/spooler/spooler_store.h"
#include "platform/text/case_fold.h"
#include "platform/win32/errors.h"
#include "platform/win32/last_error.h"

#include <map>
#include <mutex>
#include <vector>

namespace zk::spooler {

namespace {

// Value under the printer's key that holds its status bits; PrinterStatus reads it and
// PausePrinterNotified rewrites it.
constexpr std::u16string_view kStatusValue = u"Status";

// Every rename made by RenamePrinterNotified in this process, kept as (old name, new name) pairs
// in the order made; the mutex guards moves for every reader and writer in this file.
struct Renames {
  std::mutex mutex;
  std::vector<std::pair<std::u16string, std::u16string>> moves;  // old -> new, in order
};

// One process-wide instance, built on first use and shared by every caller.
Renames& AllRenames() {
  static Renames renames;
  return renames;
}

// Copies the values and subkeys of `from` into `to`.
LONG CopyTree(HKEY from, HKEY to) {
  // Values first: each value is enumerated with no data buffer only to learn its name and length,
  // then read in full and written to `to` under the same name and type. The first error stops the
  // copy and is returned; ERROR_NO_MORE_ITEMS ends the loop normally.
  for (DWORD i = 0;; ++i) {
    WCHAR name[REG_MAX_KEY_NAME + 1];
    DWORD nameLength = REG_MAX_KEY_NAME + 1;
    DWORD type = 0;
    DWORD size = 0;
    LONG error = RegEnumValueW(from, i, name, &nameLength, &type, nullptr, &size);
    if (error == static_cast<LONG>(ERROR_NO_MORE_ITEMS)) break;
    if (error != 0) return error;
    std::vector<BYTE> data;
    if ((error = registry::QueryValue(from, std::u16string_view(name, nameLength), type, data)) != 0) return error;
    if ((error = registry::SetValue(to, std::u16string_view(name, nameLength), type, data)) != 0) return error;
  }
  // Then subkeys: each one is created under `to` if absent and filled by recursion, so the whole
  // depth of `from` is copied. Values already in `to` with the same name are overwritten, and
  // others are kept.
  for (DWORD i = 0;; ++i) {
    WCHAR name[REG_MAX_KEY_NAME + 1];
    DWORD nameLength = REG_MAX_KEY_NAME + 1;
    LONG error = RegEnumKeyExW(from, i, name, &nameLength);
    if (error == static_cast<LONG>(ERROR_NO_MORE_ITEMS)) break;
    if (error != 0) return error;
    const std::u16string_view sub(name, nameLength);
    registry::RegKey source;
    registry::RegKey target;
    if ((error = source.Open(from, sub, KEY_READ)) != 0) return error;
    if ((error = target.Create(to, sub, KEY_ALL_ACCESS)) != 0) return error;
    if ((error = CopyTree(source.Get(), target.Get())) != 0) return error;
  }
  return 0;
}

}  // namespace

// An unknown printer, an unopenable key and a missing value all give 0, so a caller cannot tell
// them apart from a printer with no bits set.
DWORD PrinterStatus(std::u16string_view name) {
  registry::RegKey key;
  DWORD status = 0;
  if (key.Open(HKEY_LOCAL_MACHINE, PrinterKeyPath(PrinterOwnName(name)), KEY_QUERY_VALUE) != 0) return 0;
  if (registry::GetDword(key.Get(), kStatusValue, status) != 0) return 0;
  return status;
}

DWORD AddPrinterNotified(const PrinterSetup& setup) {
  const DWORD error = AddPrinter(setup);
  if (error != ERROR_SUCCESS) return error;
  {
    Renames& renames = AllRenames();
    std::lock_guard lock(renames.mutex);
    // A new printer may reuse a name that an earlier rename moved away from. Dropping those moves,
    // compared case-insensitively, keeps handles opened under that name on the new printer instead
    // of redirecting them to the renamed one.
    std::erase_if(renames.moves, [&](const auto& move) { return text::EqualsNoCase(move.first, setup.name); });
  }
  // The notification is raised only when the added printer can be read back.
  if (const auto record = ReadPrinter(setup.name)) detail::RaiseChange(PRINTER_CHANGE_ADD_PRINTER, *record);
  return ERROR_SUCCESS;
}

DWORD RenamePrinterNotified(std::u16string_view name, std::u16string_view newName) {
  // The rename builds the new printer beside the old one: AddPrinter with the old settings, then
  // the old key's whole tree copied over it, then the old key removed. The copy needs both keys
  // present, and removing the old key last means any earlier failure leaves the old printer in
  // place.
  const auto record = ReadPrinter(name);
  if (!record) return ERROR_INVALID_PRINTER_NAME;
  // The taken-name check comes before anything is written, so a clash changes nothing.
  if (ReadPrinter(newName)) return ERROR_PRINTER_ALREADY_EXISTS;
  PrinterSetup setup;
  setup.name = std::u16string(newName);
  setup.driver = record->driver;
  setup.port = record->port;
  setup.printProcessor = record->printProcessor;
  setup.datatype = record->datatype;
  // The default follows the rename below, not the copy.
  setup.attributes = record->attributes & ~PRINTER_ATTRIBUTE_DEFAULT;
  setup.devmode = record->devmode;
  if (const DWORD error = AddPrinter(setup)) return error;
  registry::RegKey from;
  registry::RegKey to;
  if (LONG error = from.Open(HKEY_LOCAL_MACHINE, PrinterKeyPath(record->name), KEY_READ)) {
    return static_cast<DWORD>(error);
  }
  if (LONG error = to.Open(HKEY_LOCAL_MACHINE, PrinterKeyPath(newName), KEY_ALL_ACCESS)) {
    return static_cast<DWORD>(error);
  }
  // The copy overwrites the new key's Name value with the old name, so the new name is written
  // back right after.
  if (LONG error = CopyTree(from.Get(), to.Get())) return static_cast<DWORD>(error);
  if (LONG error = registry::SetString(to.Get(), value::kName, newName)) return static_cast<DWORD>(error);
  // The read handle on the old key is closed before the key is removed, so no handle of this
  // function stays open on it.
  from.Close();
  if (const DWORD error = RemovePrinterKey(record->name)) return error;
  // The default printer keeps being the default under its new name.
  detail::OnPrinterGone(record->name, newName);
  {
    // The move is recorded only after the old key is gone, so CurrentPrinterName maps the old name
    // once the move is complete.
    Renames& renames = AllRenames();
    std::lock_guard lock(renames.mutex);
    renames.moves.emplace_back(record->name, std::u16string(newName));
  }
  // Handles on the old name are moved to the new one before the change notification is raised.
  detail::FollowRename(record->name, newName);
  if (const auto renamed = ReadPrinter(newName)) detail::RaiseChange(PRINTER_CHANGE_SET_PRINTER, *renamed);
  return ERROR_SUCCESS;
}

DWORD PausePrinterNotified(std::u16string_view name, bool paused) {
  const auto record = ReadPrinter(name);
  if (!record) return ERROR_INVALID_PRINTER_NAME;
  registry::RegKey key;
  // The key is opened for writing first, so a key that cannot be written fails before the status
  // is read.
  if (LONG error = key.Open(HKEY_LOCAL_MACHINE, PrinterKeyPath(record->name), KEY_ALL_ACCESS)) {
    return static_cast<DWORD>(error);
  }
  DWORD status = PrinterStatus(record->name);
  // This is a read-modify-write that keeps the other bits and changes only PRINTER_STATUS_PAUSED;
  // e.g. status 0x5 with paused false becomes 0x4.
  status = paused ? (status | PRINTER_STATUS_PAUSED) : (status & ~PRINTER_STATUS_PAUSED);
  if (LONG error = registry::SetDword(key.Get(), kStatusValue, status)) return static_cast<DWORD>(error);
  detail::RaiseChange(PRINTER_CHANGE_SET_PRINTER, *record);
  return ERROR_SUCCESS;
}

DWORD DeletePrinterNotified(std::u16string_view name) {
  const auto record = ReadPrinter(name);
  if (!record) return ERROR_INVALID_PRINTER_NAME;
  // The record is read before deleting, because the notification needs the printer's data after
  // the printer is gone.
  if (const DWORD error = DeletePrinter(record->name)) return error;
  detail::RaiseChange(PRINTER_CHANGE_DELETE_PRINTER, *record);
  return ERROR_SUCCESS;
}

DWORD AddJobNotified(std::u16string_view printer, std::u16string_view document, DWORD* jobId) {
  const auto record = ReadPrinter(printer);
  if (!record) return ERROR_INVALID_PRINTER_NAME;
  HANDLE handle = nullptr;
  const std::u16string name = record->name;
  // The printer is opened by its stored name rather than the caller's spelling.
  if (!OpenPrinterW(name.c_str(), &handle, nullptr)) return GetLastError();
  // A mutable copy, because DOC_INFO_1W takes a non-const pointer to the document name; the job
  // note below uses it too.
  std::u16string doc(document);
  DOC_INFO_1W info{doc.data(), nullptr, nullptr};
  const DWORD id = StartDocPrinterW(handle, 1, reinterpret_cast<BYTE*>(&info));
  // StartDocPrinterW returns 0 on failure, and the document is ended at once, which spools an
  // empty job. The error is taken before ClosePrinter so the close cannot replace it.
  const DWORD error = id == 0 || !EndDocPrinter(handle) ? GetLastError() : ERROR_SUCCESS;
  ClosePrinter(handle);
  if (error != ERROR_SUCCESS) return error;
  // The id is written only on success and only when the caller asks for it.
  if (jobId != nullptr) *jobId = id;
  detail::RaiseChange(PRINTER_CHANGE_ADD_JOB, *record, detail::JobNote{id, doc, 0});
  return ERROR_SUCCESS;
}

namespace detail {

std::u16string CurrentPrinterName(std::u16string_view name) {
  std::u16string current(name);
  Renames& renames = AllRenames();
  std::lock_guard lock(renames.mutex);
  // Each recorded move is applied in order, so chains resolve: with moves (A,B) then (B,C), the
  // name "a" becomes B and then C. A name that was never renamed comes back as given.
  for (const auto& [from, to] : renames.moves) {
    if (text::EqualsNoCase(from, current)) current = to;
  }
  return current;
}

}  // namespace detail

}  // namespace zk::spooler
