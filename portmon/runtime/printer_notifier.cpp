// COUPM_PrinterNotifier: a change notification on a printer or on the local
// print server, its changes turned into typed items and an event record.
#include "portmon/runtime/printer_record.h"
#include "portmon/runtime/printer_wrappers.h"

#include "platform/spooler/spooler.h"

#include <cstddef>
#include <string>

namespace {

constexpr DWORD kPrinterFilter = 0xFF06;  // set and delete printer, every job change
// The server notifier asks only for printer additions and deletions.
constexpr DWORD kServerFilter = PRINTER_CHANGE_ADD_PRINTER | PRINTER_CHANGE_DELETE_PRINTER;
// CrackPrinterNotifyInfoData drops job fields above this number.
constexpr WORD kLastJobField = 23;

// The text of a notify entry, within its buffer.
std::u16string EntryText(const PRINTER_NOTIFY_INFO_DATA& d) {
  // Takes text up to its first NUL within cbBuf, or all cbBuf/2 chars when there is none; e.g.
  // cbBuf 10 with no NUL gives 5 chars, and cbBuf 0 gives an empty string.
  const auto* text = static_cast<const WCHAR*>(d.NotifyData.Data.pBuf);
  const std::size_t chars = d.NotifyData.Data.cbBuf / sizeof(WCHAR);
  return std::u16string(text, std::char_traits<WCHAR>::find(text, chars, u'\0') != nullptr
                                  ? std::char_traits<WCHAR>::length(text)
                                  : chars);
}

// Text needs only a buffer pointer, so a zero-length buffer still yields an empty text item.
bool HasData(const PRINTER_NOTIFY_INFO_DATA& d) { return d.NotifyData.Data.pBuf != nullptr; }

// Binary items need both a pointer and a non-zero size.
bool HasBinary(const PRINTER_NOTIFY_INFO_DATA& d) {
  return d.NotifyData.Data.cbBuf != 0 && d.NotifyData.Data.pBuf != nullptr;
}

BOOL AppendText(COU_PortableStruct& items, DWORD key, const PRINTER_NOTIFY_INFO_DATA& d) {
  // A field without data is skipped and counts as success, so one empty field does not fail the
  // whole event.
  if (!HasData(d)) return TRUE;
  return items.Append(key, EntryText(d).c_str());
}

BOOL AppendBinary(COU_PortableStruct& items, DWORD key, const PRINTER_NOTIFY_INFO_DATA& d) {
  if (!HasBinary(d)) return TRUE;
  return items.Append(key, d.NotifyData.Data.pBuf, d.NotifyData.Data.cbBuf);
}

}  // namespace

// The event definition of OU_PM_PRINTER_NOTIFY_tag (below).
extern const StaticStructDef kCouEventStructDef[];

// options points into types and types into the field arrays; keeping them in one heap record keeps
// those pointers valid when the notifier moves, and the spooler reads options again on every
// FindNextPrinterChangeNotification.
struct OU_PRINTER_NOTIFIER_RECORD {
  ~OU_PRINTER_NOTIFIER_RECORD() {
    if (change != INVALID_HANDLE_VALUE) FindClosePrinterChangeNotification(change);
  }

  OU_PRINTER_RECORD printer;
  HANDLE change = INVALID_HANDLE_VALUE;
  // Three printer fields and two job fields; the counts in the constructor must equal these
  // lengths.
  WORD printerFields[3] = {PRINTER_NOTIFY_FIELD_PRINTER_NAME, PRINTER_NOTIFY_FIELD_DRIVER_NAME,
                           PRINTER_NOTIFY_FIELD_STATUS};
  WORD jobFields[2] = {JOB_NOTIFY_FIELD_PRINTER_NAME, JOB_NOTIFY_FIELD_STATUS};
  PRINTER_NOTIFY_OPTIONS_TYPE types[2] = {};
  PRINTER_NOTIFY_OPTIONS options = {};
};

COUPM_PrinterNotifier::COUPM_PrinterNotifier(const WCHAR* printerName)
    : record_(new (std::nothrow) OU_PRINTER_NOTIFIER_RECORD) {
  if (!record_) return;
  try {
    auto& r = *record_;
    // A named printer is opened with full access, the server with READ_CONTROL only.
    if (!r.printer.Open(printerName, printerName != nullptr ? PRINTER_ALL_ACCESS : READ_CONTROL)) return;
    r.types[0] = {PRINTER_NOTIFY_TYPE, 0, 0, 0, 3, r.printerFields};
    r.types[1] = {JOB_NOTIFY_TYPE, 0, 0, 0, 2, r.jobFields};
    // A printer asks for both option types; the server only for the first, the printer type.
    r.options = {2, 0, printerName != nullptr ? 2u : 1u, r.types};
    // On failure change stays INVALID_HANDLE_VALUE, which is what isValid tests.
    r.change = FindFirstPrinterChangeNotification(r.printer.printer, printerName != nullptr ? kPrinterFilter : kServerFilter,
                                                  0, &r.options);
  } catch (...) {
  }
}

COUPM_PrinterNotifier::~COUPM_PrinterNotifier() = default;
COUPM_PrinterNotifier::COUPM_PrinterNotifier(COUPM_PrinterNotifier&& other) noexcept = default;
COUPM_PrinterNotifier& COUPM_PrinterNotifier::operator=(COUPM_PrinterNotifier&& other) noexcept = default;

BOOL COUPM_PrinterNotifier::isValid() const { return record_ && record_->change != INVALID_HANDLE_VALUE; }

// The change handle is the one WatchLoop waits on.
COUPM_PrinterNotifier::operator void*() const { return record_ ? record_->change : INVALID_HANDLE_VALUE; }

BOOL COUPM_PrinterNotifier::GetNextEventInfo(DWORD* change, PRINTER_NOTIFY_INFO** info) {
  if (!isValid() || change == nullptr || info == nullptr) return FALSE;
  auto& r = *record_;
  DWORD changes = 0;
  if (!FindNextPrinterChangeNotification(r.change, &changes, &r.options, info)) return FALSE;
  // Data were dropped: read the current values instead. The change word of
  // the first read is kept, the refresh adding whatever came meanwhile.
  while (*info != nullptr && ((*info)->Flags & PRINTER_NOTIFY_INFO_DISCARDED) != 0) {
    FreePrinterNotifyInfo(*info);
    *info = nullptr;
    // Refresh is set for this one call only; restoring the saved flags makes later reads return
    // changes again.
    const DWORD flags = r.options.Flags;
    r.options.Flags |= PRINTER_NOTIFY_OPTIONS_REFRESH;
    DWORD more = 0;
    const BOOL ok = FindNextPrinterChangeNotification(r.change, &more, &r.options, info);
    r.options.Flags = flags;
    // A failed refresh returns FALSE with *info null, the discarded data already freed.
    if (!ok) return FALSE;
    changes |= more;
  }
  *change = changes;
  return TRUE;
}

BOOL COUPM_PrinterNotifier::NextEvent(COU_PortableStruct& items) {
  try {
    DWORD change = 0;
    PRINTER_NOTIFY_INFO* info = nullptr;
    if (!GetNextEventInfo(&change, &info)) return FALSE;
    // Cleared only after a successful read; on failure the caller's items keep their old contents.
    items.Clear();
    // A read with no change bits makes NextEvent return FALSE, though the data are still freed
    // below.
    BOOL ok = change != 0 && items.Append(kCouKeyChange, change);
    if (ok && info != nullptr) {
      // The data array is located by its offset within PRINTER_NOTIFY_INFO.
      const auto* data = reinterpret_cast<const PRINTER_NOTIFY_INFO_DATA*>(
          reinterpret_cast<const BYTE*>(info) + offsetof(PRINTER_NOTIFY_INFO, aData));
      // Stops at the first entry that fails.
      for (DWORD i = 0; ok && i < info->Count; ++i) ok = CrackPrinterNotifyInfoData(&data[i], items);
    }
    if (info != nullptr) FreePrinterNotifyInfo(info);
    return ok;
  } catch (...) {
    return FALSE;
  }
}

BOOL COUPM_PrinterNotifier::CrackPrinterNotifyInfoData(const PRINTER_NOTIFY_INFO_DATA* data,
                                                       COU_PortableStruct& items) {
  if (data == nullptr) return FALSE;
  const PRINTER_NOTIFY_INFO_DATA& d = *data;
  const WORD f = d.Field;
  if (d.Type == PRINTER_NOTIFY_TYPE) {
    // The item key is the field number added to the printer base, e.g. field 18 becomes
    // 0x10000012.
    const DWORD key = kCouKeyPrinterField + f;
    // This split into text, binary and DWORD fields matches the item types of the PF rows in
    // kCouEventStructDef; any other printer field is ignored.
    if ((f >= 1 && f <= 6) || (f >= 8 && f <= 11) || f == 26) return AppendText(items, key, d);
    if (f == 7 || f == 12) return AppendBinary(items, key, d);
    if ((f >= 13 && f <= 18) || f == 20 || f == 21) return items.Append(key, d.NotifyData.adwData[0]);
    return TRUE;
  }
  // Any type other than printer or job fails the event.
  if (d.Type != JOB_NOTIFY_TYPE) return FALSE;
  // Field 12 and fields past kLastJobField are dropped, without a job id.
  if (f > kLastJobField || f == 12) return TRUE;
  // Each kept job field appends the entry's job id first, so one event can hold several job-id
  // items.
  if (!items.Append(kCouKeyJobId, d.Id)) return FALSE;
  const DWORD key = kCouKeyJobField + f;
  if (f == 9 || f == 16) return AppendBinary(items, key, d);
  if (f == 10 || f == 14 || f == 15 || (f >= 17 && f <= 23)) return items.Append(key, d.NotifyData.adwData[0]);
  // The remaining job fields, 0 to 8, 11 and 13, are text, as in their JF rows.
  return AppendText(items, key, d);
}

OU_PM_PRINTER_NOTIFY_tag* COUPM_PrinterNotifier::BuildEventStruct(COU_PortableStruct& items) {
  return static_cast<OU_PM_PRINTER_NOTIFY_tag*>(
      items.BuildStaticStruct(kCouEventStructDef, sizeof(OU_PM_PRINTER_NOTIFY_tag)));
}

void COUPM_PrinterNotifier::FreeEventStruct(COU_PortableStruct&, OU_PM_PRINTER_NOTIFY_tag* event) {
  // The items argument is not used; the record is freed on its own.
  COU_PortableStruct::FreeStaticStruct(event);
}

#define ROW(type, key, field) {type, key, offsetof(OU_PM_PRINTER_NOTIFY_tag, field)}
#define PF(n) (kCouKeyPrinterField + (n))
#define JF(n) (kCouKeyJobField + (n))
// Each row maps an item key to a field of OU_PM_PRINTER_NOTIFY_tag; some fields take both a
// printer key and a job key, e.g. printerName from PF(1) or JF(0). The {0, 0, 0} row ends the
// table.
const StaticStructDef kCouEventStructDef[] = {
    ROW(kCouItemDword, kCouKeyChange, change),
    ROW(kCouItemDword, kCouKeyJobId, jobId),
    ROW(kCouItemText, JF(1), machineName),
    ROW(kCouItemText, PF(1), printerName),
    ROW(kCouItemText, JF(0), printerName),
    ROW(kCouItemText, JF(3), userName),
    ROW(kCouItemText, JF(4), notifyName),
    ROW(kCouItemText, PF(2), shareName),
    ROW(kCouItemText, PF(3), portName),
    ROW(kCouItemText, JF(2), portName),
    ROW(kCouItemText, PF(4), driverName),
    ROW(kCouItemText, JF(8), driverName),
    ROW(kCouItemText, PF(5), comment),
    ROW(kCouItemText, PF(6), location),
    ROW(kCouItemText, JF(13), document),
    ROW(kCouItemText, PF(8), sepFile),
    ROW(kCouItemText, PF(9), printProcessor),
    ROW(kCouItemText, JF(6), printProcessor),
    ROW(kCouItemText, PF(10), parameters),
    ROW(kCouItemText, JF(7), parameters),
    ROW(kCouItemText, PF(11), datatype),
    ROW(kCouItemText, JF(5), datatype),
    ROW(kCouItemDword, PF(13), attributes),
    ROW(kCouItemDword, PF(15), defaultPriority),
    ROW(kCouItemDword, PF(14), priority),
    ROW(kCouItemDword, JF(14), priority),
    ROW(kCouItemDword, JF(15), position),
    ROW(kCouItemDword, PF(16), startTime),
    ROW(kCouItemDword, JF(17), startTime),
    ROW(kCouItemDword, PF(17), untilTime),
    ROW(kCouItemDword, JF(18), untilTime),
    ROW(kCouItemDword, JF(19), time),
    ROW(kCouItemBinary, JF(16), submitted),
    ROW(kCouItemDword, JF(20), totalPages),
    ROW(kCouItemDword, JF(21), pagesPrinted),
    ROW(kCouItemDword, JF(22), totalBytes),
    ROW(kCouItemDword, JF(23), bytesPrinted),
    ROW(kCouItemDword, PF(18), printerStatus),
    ROW(kCouItemDword, JF(10), jobStatus),
    ROW(kCouItemText, JF(11), statusText),
    ROW(kCouItemDword, PF(20), jobCount),
    ROW(kCouItemDword, PF(21), averagePpm),
    ROW(kCouItemText, PF(26), directoryObjectId),
    ROW(kCouItemBinary, PF(12), securityDescriptor),
    ROW(kCouItemBinary, PF(7), devmode),
    ROW(kCouItemBinary, JF(9), devmode),
    {0, 0, 0},
};
#undef ROW
#undef PF
#undef JF
