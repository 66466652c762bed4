// COUPM_Printer: an open printer with its persistent id and one cached
// buffer per information level.
#include "portmon/runtime/printer_record.h"
#include "portmon/runtime/cached_read.h"
#include "portmon/runtime/printer_wrappers.h"

#include "platform/registry/registry.h"
#include "platform/spooler/spooler.h"

#include <cstring>
#include <utility>

namespace {

// Reads the DWORD id kept under dataKey; a missing, mistyped or wrong-sized value leaves
// defaultId. The id is then written back either way, so a printer seen for the first time keeps
// defaultId from then on. A failed write returns kCouBadPrinterId, which makes
// COUPM_Printer::isValid false.
DWORD ReadOrStoreId(HANDLE printer, const WCHAR* dataKey, DWORD defaultId) {
  DWORD type = 0;
  BYTE data[4] = {};
  DWORD needed = 0;
  DWORD id = defaultId;
  // Both the type and the 4-byte size must match before the bytes are taken as the id; any other
  // stored value is overwritten below.
  if (GetPrinterDataExW(printer, dataKey, kCouPrinterIdValue, &type, data, sizeof data, &needed) == ERROR_SUCCESS &&
      type == REG_DWORD && needed == sizeof data) {
    std::memcpy(&id, data, sizeof id);
  }
  std::memcpy(data, &id, sizeof id);
  if (SetPrinterDataExW(printer, dataKey, kCouPrinterIdValue, REG_DWORD, data, sizeof data) != ERROR_SUCCESS) {
    return kCouBadPrinterId;
  }
  return id;
}

}  // namespace

// Closes only a handle that Open stored; a failed Open leaves it null.
OU_PRINTER_RECORD::~OU_PRINTER_RECORD() {
  if (printer != nullptr) ClosePrinter(printer);
}

bool OU_PRINTER_RECORD::Open(const WCHAR* printerName, DWORD desiredAccess) {
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, desiredAccess};
  HANDLE handle = nullptr;
  if (!OpenPrinterW(printerName, &handle, &defaults)) return false;
  printer = handle;
  // A null name opens the local print server and leaves the cached name empty.
  if (printerName != nullptr) SetName(printerName);
  return true;
}

void OU_PRINTER_RECORD::SetName(const WCHAR* text) {
  // Copies at most size-1 chars so the terminator always fits; a longer text is cut, e.g. with
  // room for 4 chars "PrinterA" is kept as "Pri".
  const std::size_t n = std::min(std::char_traits<WCHAR>::length(text), std::size(name) - 1);
  std::memcpy(name, text, n * sizeof(WCHAR));
  name[n] = u'\0';
}

BYTE* OU_PRINTER_RECORD::Read(int level, DWORD* size) {
  // Levels run 1 to 9, one buffer slot each, so level 3 uses levels[2]; any other level, or a
  // record with no open handle, gives null.
  if (printer == nullptr || level < 1 || level > static_cast<int>(levels.size())) return nullptr;
  // ReadCached gets this level's slot and a reader that calls GetPrinterW on this handle with the
  // buffer and capacity it is given, reporting the size needed.
  return zk::rt::ReadCached(levels[level - 1], size, [&](BYTE* buffer, DWORD capacity, DWORD* needed) {
    return ::GetPrinterW(printer, static_cast<DWORD>(level), buffer, capacity, needed);
  });
}

COUPM_Printer::COUPM_Printer(const WCHAR* name, DWORD desiredAccess, const WCHAR* dataKey, DWORD defaultId)
    : record_(new (std::nothrow) OU_PRINTER_RECORD) {
  if (!record_) return;
  try {
    // A failed Open keeps printer null, so isValid is false; with no dataKey the id stays 0.
    if (!record_->Open(name, desiredAccess)) return;
    if (dataKey != nullptr) record_->id = ReadOrStoreId(record_->printer, dataKey, defaultId);
  } catch (...) {
    // An exception marks the object invalid through its id instead of leaving the constructor.
    record_->id = kCouBadPrinterId;
  }
}

COUPM_Printer::~COUPM_Printer() = default;
COUPM_Printer::COUPM_Printer(COUPM_Printer&& other) noexcept = default;
COUPM_Printer& COUPM_Printer::operator=(COUPM_Printer&& other) noexcept = default;

BYTE* COUPM_Printer::GetPrinterW(int level, DWORD* size) {
  if (!record_) return nullptr;
  try {
    return record_->Read(level, size);
  } catch (...) {
    return nullptr;
  }
}

PRINTER_INFO_1W* COUPM_Printer::GetPrinterInfo1(DWORD* size) {
  // Each typed getter reads the matching level and reinterprets the start of that level's buffer
  // as its structure; null on any failure.
  return reinterpret_cast<PRINTER_INFO_1W*>(GetPrinterW(1, size));
}
PRINTER_INFO_2W* COUPM_Printer::GetPrinterInfo2(DWORD* size) {
  return reinterpret_cast<PRINTER_INFO_2W*>(GetPrinterW(2, size));
}
PRINTER_INFO_3* COUPM_Printer::GetPrinterInfo3(DWORD* size) {
  return reinterpret_cast<PRINTER_INFO_3*>(GetPrinterW(3, size));
}
PRINTER_INFO_4W* COUPM_Printer::GetPrinterInfo4(DWORD* size) {
  return reinterpret_cast<PRINTER_INFO_4W*>(GetPrinterW(4, size));
}
PRINTER_INFO_5W* COUPM_Printer::GetPrinterInfo5(DWORD* size) {
  return reinterpret_cast<PRINTER_INFO_5W*>(GetPrinterW(5, size));
}
PRINTER_INFO_6* COUPM_Printer::GetPrinterInfo6(DWORD* size) {
  return reinterpret_cast<PRINTER_INFO_6*>(GetPrinterW(6, size));
}
PRINTER_INFO_7W* COUPM_Printer::GetPrinterInfo7(DWORD* size) {
  return reinterpret_cast<PRINTER_INFO_7W*>(GetPrinterW(7, size));
}
PRINTER_INFO_8W* COUPM_Printer::GetPrinterInfo8(DWORD* size) {
  return reinterpret_cast<PRINTER_INFO_8W*>(GetPrinterW(8, size));
}
PRINTER_INFO_9W* COUPM_Printer::GetPrinterInfo9(DWORD* size) {
  return reinterpret_cast<PRINTER_INFO_9W*>(GetPrinterW(9, size));
}

int COUPM_Printer::GetJobCount() {
  // Counts from freshly read level 2 data; 0 both for an empty queue and for a failed read.
  const PRINTER_INFO_2W* info = GetPrinterInfo2(nullptr);
  return info != nullptr ? static_cast<int>(info->cJobs) : 0;
}

const WCHAR* COUPM_Printer::GetName() {
  // The name read from level 2 is also copied into the record, where GetCachedName finds it
  // without calling the spooler; the pointer returned is into the level buffer, not the copy.
  const PRINTER_INFO_2W* info = GetPrinterInfo2(nullptr);
  if (info == nullptr || info->pPrinterName == nullptr) return nullptr;
  // record_ is non-null here, since GetPrinterInfo2 returned data.
  record_->SetName(info->pPrinterName);
  return info->pPrinterName;
}

const WCHAR* COUPM_Printer::GetCachedName() const {
  // An empty cached name, never read or left by a null-name Open, gives null.
  return record_ && record_->name[0] != u'\0' ? record_->name : nullptr;
}

DWORD COUPM_Printer::GetId() const { return record_ ? record_->id : 0; }

BOOL COUPM_Printer::isValid() const {
  // Needs an allocated record, an open handle and an id other than kCouBadPrinterId.
  return record_ && record_->printer != nullptr && record_->id != kCouBadPrinterId;
}

// Exposes the raw printer handle, null when not open.
COUPM_Printer::operator void*() const { return record_ ? record_->printer : nullptr; }
