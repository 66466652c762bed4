// The runtime's classes over the spooler: a printer with a persistent id in
// its printer data, a job, a change notifier, the notify-client registry, a
// buffer of typed items that becomes a fixed record, and the tables that
// name spooler and device-mode values. Exported with C++ linkage; no
// exception leaves them. Each object owns its record alone: the classes
// move, they do not copy.
#pragma once

#include "platform/spooler/jobs.h"
#include "platform/spooler/printer_levels.h"
#include "platform/spooler/printer_notify.h"
#include "platform/spooler/spooler_types.h"
#include "portmon/runtime/rtou.h"

#include <cstddef>
#include <memory>

// Each class holds its record through a unique_ptr, so only these declarations are needed here.
struct OU_PRINTER_RECORD;
struct OU_PRINT_JOB_RECORD;
struct OU_PRINTER_NOTIFIER_RECORD;
struct OU_NOTIFY_CLIENT_TABLE;

// Item types of a COU_PortableStruct and of a StaticStructDef row.
inline constexpr DWORD kCouItemDword = 1;
// Text items are passed as WCHAR strings.
inline constexpr DWORD kCouItemText = 2;
// Binary items carry a pointer and a byte size.
inline constexpr DWORD kCouItemBinary = 3;

// Item keys a notifier writes.
inline constexpr DWORD kCouKeyChange = 0x80000001;
// The two fixed keys have the top bit set, apart from the field ranges below.
inline constexpr DWORD kCouKeyJobId = 0x80000002;
// Printer and job field numbers go on separate bases, so printer field 18 and job field 18 get
// different keys.
inline constexpr DWORD kCouKeyPrinterField = 0x10000000;  // + printer notify field
inline constexpr DWORD kCouKeyJobField = 0x20000000;      // + job notify field

// The printer-data value that holds a printer's persistent id, and the id of
// a printer whose id could not be stored.
inline constexpr const WCHAR* kCouPrinterIdValue = u"PrinterID";
// isValid rejects this value, so a valid printer never reports it as its id.
inline constexpr DWORD kCouBadPrinterId = 0xFFFFFFFF;

// One row of a BuildStaticStruct table: type and key select an item, offset the record field it
// fills.
struct StaticStructDef {
  DWORD type;  // 0 ends the table
  DWORD key;
  // Byte offset within the record, taken with offsetof in the notifier's table.
  std::size_t offset;
};

// Filled by BuildStaticStruct from a notifier's items; fields with no item stay zero or null
// because the record is zeroed first, which the dispatch code relies on when it tests names for
// null.
struct OU_PM_PRINTER_NOTIFY_tag {
  // No row of kCouEventStructDef writes these bytes.
  BYTE reserved[8];
  // The spooler's change bits for the event.
  DWORD change;
  DWORD jobId;
  // Text fields point into the same allocation as the record.
  WCHAR* machineName;
  WCHAR* printerName;
  WCHAR* userName;
  WCHAR* notifyName;
  WCHAR* shareName;
  WCHAR* portName;
  WCHAR* driverName;
  WCHAR* comment;
  WCHAR* location;
  WCHAR* document;
  WCHAR* sepFile;
  WCHAR* printProcessor;
  WCHAR* parameters;
  WCHAR* datatype;
  DWORD attributes;
  DWORD defaultPriority;
  DWORD priority;
  DWORD position;
  DWORD startTime;
  DWORD untilTime;
  DWORD time;
  // Binary fields, like submitted, also point into that allocation.
  BYTE* submitted;
  DWORD totalPages;
  DWORD pagesPrinted;
  DWORD totalBytes;
  DWORD bytesPrinted;
  DWORD printerStatus;
  DWORD jobStatus;
  WCHAR* statusText;
  DWORD jobCount;
  DWORD averagePpm;
  WCHAR* directoryObjectId;
  BYTE* securityDescriptor;
  BYTE* devmode;
};
// Pins the 64-bit layout: 16 header bytes, 14 pointers reach 128, 7 DWORDs reach 156, 4 padding
// bytes put submitted at 160, and devmode ends at 232.
static_assert(sizeof(void*) != 8 || sizeof(OU_PM_PRINTER_NOTIFY_tag) == 232);

// One value-name row of the tables declared at the end.
struct OU_KEY_STR_tag {
  DWORD value;
  const WCHAR* name;
};

class ZK_RT_EXPORT COU_PortableStruct {
 public:
  COU_PortableStruct() = default;
  ~COU_PortableStruct();
  COU_PortableStruct(COU_PortableStruct&& other) noexcept;
  COU_PortableStruct& operator=(COU_PortableStruct&& other) noexcept;
  COU_PortableStruct(const COU_PortableStruct&) = delete;
  COU_PortableStruct& operator=(const COU_PortableStruct&) = delete;

  // Keeps the buffer and its capacity; only the length returns to 0, so the object can be
  // refilled.
  void Clear() { length_ = 0; }
  // Each overload records the item's type with its key: DWORD, text or binary.
  BOOL Append(DWORD key, DWORD value);
  BOOL Append(DWORD key, const WCHAR* text);
  BOOL Append(DWORD key, const void* data, DWORD size);

  // One allocation: the record of `recordSize` bytes, zeroed, then the texts
  // and binaries its pointer fields point to, each at an 8-byte boundary.
  // Null when out of memory.
  void* BuildStaticStruct(const StaticStructDef* table, std::size_t recordSize) const;
  // One call frees the record and its data, since they share one allocation.
  static void FreeStaticStruct(void* record);

  std::size_t Capacity() const { return capacity_; }
  std::size_t Length() const { return length_; }
  const BYTE* Data() const { return buffer_; }

 private:
  BOOL AppendItem(DWORD type, DWORD key, const void* data, DWORD size);
  static void BuildStaticStruct_SetDWORD(const StaticStructDef* table, BYTE* record, DWORD key, DWORD value);
  static void BuildStaticStruct_SetBinary(const StaticStructDef* table, BYTE* record, DWORD key, const BYTE* data,
                                          std::size_t size, std::size_t offset);

  // capacity_ counts bytes allocated, length_ bytes in use.
  std::size_t capacity_ = 0;
  std::size_t length_ = 0;
  BYTE* buffer_ = nullptr;
};

class ZK_RT_EXPORT COUPM_Printer {
 public:
  COUPM_Printer(const WCHAR* name, DWORD desiredAccess, const WCHAR* dataKey, DWORD defaultId);
  ~COUPM_Printer();
  COUPM_Printer(COUPM_Printer&& other) noexcept;
  COUPM_Printer& operator=(COUPM_Printer&& other) noexcept;
  COUPM_Printer(const COUPM_Printer&) = delete;
  COUPM_Printer& operator=(const COUPM_Printer&) = delete;

  PRINTER_INFO_1W* GetPrinterInfo1(DWORD* size);
  PRINTER_INFO_2W* GetPrinterInfo2(DWORD* size);
  PRINTER_INFO_3* GetPrinterInfo3(DWORD* size);
  PRINTER_INFO_4W* GetPrinterInfo4(DWORD* size);
  PRINTER_INFO_5W* GetPrinterInfo5(DWORD* size);
  PRINTER_INFO_6* GetPrinterInfo6(DWORD* size);
  PRINTER_INFO_7W* GetPrinterInfo7(DWORD* size);
  PRINTER_INFO_8W* GetPrinterInfo8(DWORD* size);
  PRINTER_INFO_9W* GetPrinterInfo9(DWORD* size);
  int GetJobCount();
  const WCHAR* GetName();
  const WCHAR* GetCachedName() const;
  DWORD GetId() const;
  BOOL isValid() const;
  operator void*() const;

 protected:
  // Levels 1 to 9; any other level gives null.
  BYTE* GetPrinterW(int level, DWORD* size);

 private:
  std::unique_ptr<OU_PRINTER_RECORD> record_;
};

class ZK_RT_EXPORT COUPM_PrintJob {
 public:
  COUPM_PrintJob(COUPM_Printer& printer, DWORD jobId);
  ~COUPM_PrintJob();
  COUPM_PrintJob(COUPM_PrintJob&& other) noexcept;
  COUPM_PrintJob& operator=(COUPM_PrintJob&& other) noexcept;
  COUPM_PrintJob(const COUPM_PrintJob&) = delete;
  COUPM_PrintJob& operator=(const COUPM_PrintJob&) = delete;

  JOB_INFO_1W* GetJobInfo1(DWORD* size);
  JOB_INFO_2W* GetJobInfo2(DWORD* size);

 protected:
  BYTE* GetJobW(int level, DWORD* size);

 private:
  std::unique_ptr<OU_PRINT_JOB_RECORD> record_;
};

class ZK_RT_EXPORT COUPM_PrinterNotifier {
 public:
  // Null: the local print server (printer additions and deletions).
  explicit COUPM_PrinterNotifier(const WCHAR* printerName);
  ~COUPM_PrinterNotifier();
  COUPM_PrinterNotifier(COUPM_PrinterNotifier&& other) noexcept;
  COUPM_PrinterNotifier& operator=(COUPM_PrinterNotifier&& other) noexcept;
  COUPM_PrinterNotifier(const COUPM_PrinterNotifier&) = delete;
  COUPM_PrinterNotifier& operator=(const COUPM_PrinterNotifier&) = delete;

  BOOL NextEvent(COU_PortableStruct& items);
  // Null when out of memory; release the result with FreeEventStruct.
  static OU_PM_PRINTER_NOTIFY_tag* BuildEventStruct(COU_PortableStruct& items);
  static void FreeEventStruct(COU_PortableStruct& items, OU_PM_PRINTER_NOTIFY_tag* event);
  BOOL isValid() const;
  operator void*() const;

 protected:
  // Appends the items of one notify entry; FALSE for a null entry, a failed append or an unknown
  // type.
  static BOOL CrackPrinterNotifyInfoData(const PRINTER_NOTIFY_INFO_DATA* data, COU_PortableStruct& items);
  // Returns the change word and notify data; data marked discarded are replaced by a refresh
  // before returning.
  BOOL GetNextEventInfo(DWORD* change, PRINTER_NOTIFY_INFO** info);

 private:
  std::unique_ptr<OU_PRINTER_NOTIFIER_RECORD> record_;
};

class ZK_RT_EXPORT COUPM_NotifyClient {
 public:
  COUPM_NotifyClient();
  ~COUPM_NotifyClient();
  COUPM_NotifyClient(const COUPM_NotifyClient&) = delete;
  COUPM_NotifyClient& operator=(const COUPM_NotifyClient&) = delete;

  static BOOL Initialize();
  static void Destroy();
  HANDLE Register(const WCHAR* name, DWORD mask, BOOL flag);
  BOOL Unregister(HANDLE client);
  BOOL GetEventInfo(HANDLE client, DWORD* flags, DWORD* value1, DWORD* value2);

  static COUPM_NotifyClient* sm_pThis;

 private:
  std::unique_ptr<OU_NOTIFY_CLIENT_TABLE> table_;
};

ZK_RT_EXPORT void CouFlagsValueToString(const OU_KEY_STR_tag* table, DWORD value, WCHAR* out, DWORD capacity);
ZK_RT_EXPORT void CouEnumValueToString(const OU_KEY_STR_tag* table, DWORD value, WCHAR* out, DWORD capacity);

// Declares each table with one entry more than its row count, so a table of 0 rows still has one
// entry.
#define ZK_KEYSTR_TABLE(name, rows) extern ZK_RT_EXPORT const OU_KEY_STR_tag name[(rows) + 1];
ZK_KEYSTR_TABLE(keystrPrinterInfo1Flags, 10)
ZK_KEYSTR_TABLE(keystrPrinterInfo2Attributes, 14)
ZK_KEYSTR_TABLE(keystrPrinterInfo4Attributes, 2)
ZK_KEYSTR_TABLE(keystrPrinterInfo5Attributes, 14)
ZK_KEYSTR_TABLE(keystrPrinterInfo6dwStatus, 23)
ZK_KEYSTR_TABLE(keystrPrinterInfo7dwAction, 5)
ZK_KEYSTR_TABLE(keystrDevmode_dmFields, 28)
ZK_KEYSTR_TABLE(keystrDevmode_dmOrientation, 2)
ZK_KEYSTR_TABLE(keystrDevmode_dmPaperSize, 118)
ZK_KEYSTR_TABLE(keystrDevmode_dmDefaultSource, 14)
ZK_KEYSTR_TABLE(keystrDevmode_dmPrintQuality, 4)
ZK_KEYSTR_TABLE(keystrDevmode_dmDisplayOrientation, 0)
ZK_KEYSTR_TABLE(keystrDevmode_dmDisplayFixedOutput, 0)
ZK_KEYSTR_TABLE(keystrDevmode_dmColor, 2)
ZK_KEYSTR_TABLE(keystrDevmode_dmDuplex, 3)
ZK_KEYSTR_TABLE(keystrDevmode_dmTTOption, 4)
ZK_KEYSTR_TABLE(keystrDevmode_dmCollate, 2)
ZK_KEYSTR_TABLE(keystrDevmode_dmDisplayFlags, 1)
ZK_KEYSTR_TABLE(keystrDevmode_dmNup, 2)
ZK_KEYSTR_TABLE(keystrDevmode_dmICMMethod, 4)
ZK_KEYSTR_TABLE(keystrDevmode_dmICMIntent, 4)
ZK_KEYSTR_TABLE(keystrDevmode_dmMediaType, 3)
ZK_KEYSTR_TABLE(keystrDevmode_dmDitherType, 10)
ZK_KEYSTR_TABLE(keystrPrinterChange, 20)
ZK_KEYSTR_TABLE(keystrJobInfo1Status, 12)
ZK_KEYSTR_TABLE(keystrJobInfo1Priority, 4)
ZK_KEYSTR_TABLE(keystrOptUIEventFlags, 7)
#undef ZK_KEYSTR_TABLE
