// Printer levels 1, 3 and 6 to 9, job level 2, EnumPrintersW and the
// printer connections it lists.
#include "platform/spooler/printer_levels.h"

#include "platform/registry/reg_key.h"
#include "platform/registry/typed_value.h"
#include "platform/spooler/info_buffer.h"
#include "platform/spooler/printer_admin.h"
#include "platform/spooler/printer_changes.h"
#include "platform/spooler/printer_handle.h"
#include "platform/spooler/spooler.h"
#include "platform/win32/errors.h"
#include "platform/win32/last_error.h"

#include <cstring>
#include <vector>

namespace zk::spooler {

namespace {

// Connections live with the user, one key per connection, its name the
// connection's with ',' for '\'.
constexpr std::u16string_view kConnectionsKey = u"Printers\\Connections";

// Copies the first `size` bytes of a level into the caller's buffer.
template <class Info>
BOOL PutPlain(const Info& info, BYTE* buffer, DWORD bufferSize, DWORD* needed) {
  // needed is set first, even on failure, so a null or short buffer still tells the caller the
  // size. These levels carry no texts, so the structure's own size is the whole size.
  if (needed != nullptr) *needed = sizeof info;
  if (buffer == nullptr || bufferSize < sizeof info) return FailWith(ERROR_INSUFFICIENT_BUFFER);
  std::memcpy(buffer, &info, sizeof info);
  return TRUE;
}

// A two-call read: the first call passes no buffer to learn the size, and the second reads into a
// vector of that size. Anything other than ERROR_INSUFFICIENT_BUFFER on the first call, or a
// failure on the second, gives an empty vector, which callers treat as failure.
std::vector<BYTE> ReadLevel(auto read) {
  DWORD needed = 0;
  read(nullptr, 0, &needed);
  if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) return {};
  std::vector<BYTE> bytes(needed);
  if (!read(bytes.data(), needed, &needed)) return {};
  return bytes;
}

// A null text becomes no value rather than an empty string.
std::optional<std::u16string> TextOrNone(const WCHAR* text) {
  if (text == nullptr) return std::nullopt;
  return std::u16string(text);
}

struct Connection {
  std::u16string name;
  std::u16string driver;
};

// Lists the current user's connections; a missing Connections key gives an empty list. Enumeration
// stops at the first error of any kind, an entry that cannot be opened is skipped, and a missing
// driver value leaves the driver empty. Each ',' in a key name turns back into a backslash, giving
// names such as \\HOST\Printer.
std::vector<Connection> Connections() {
  std::vector<Connection> all;
  registry::RegKey key;
  if (key.Open(HKEY_CURRENT_USER, kConnectionsKey, KEY_READ) != 0) return all;
  for (DWORD i = 0;; ++i) {
    WCHAR name[REG_MAX_KEY_NAME + 1];
    DWORD length = REG_MAX_KEY_NAME + 1;
    if (RegEnumKeyExW(key.Get(), i, name, &length) != 0) break;
    registry::RegKey entry;
    Connection c{std::u16string(name, length), {}};
    if (entry.Open(key.Get(), c.name, KEY_READ) != 0) continue;
    registry::GetString(entry.Get(), value::kPrinterDriver, c.driver);
    for (auto& ch : c.name) {
      if (ch == u',') ch = u'\\';
    }
    all.push_back(std::move(c));
  }
  return all;
}

// One printer's level 2 as GetPrinterW fills it.
std::vector<BYTE> PrinterLevel2(const std::u16string& name) {
  // Opens with default access, which maps to PRINTER_ACCESS_USE and is one of the read rights
  // GetPrinterW needs; a printer that cannot be opened gives an empty block.
  HANDLE handle = nullptr;
  if (!OpenPrinterW(name.c_str(), &handle, nullptr)) return {};
  auto bytes = ReadLevel([&](BYTE* b, DWORD s, DWORD* n) { return GetPrinterW(handle, 2, b, s, n); });
  ClosePrinter(handle);
  return bytes;
}

// Builds the block in its own vector rather than the caller's buffer; its pointers point into that
// vector until RelocateLevel2 moves them.
std::vector<BYTE> ConnectionLevel2(const Connection& c) {
  detail::InfoBuffer out(sizeof(PRINTER_INFO_2W));
  // The server is the name up to the first backslash after the leading two, so \\HOST\Printer
  // gives \\HOST. With no further backslash, find returns npos and the whole name is taken.
  const auto server = out.Text(c.name.substr(0, c.name.find(u'\\', 2)));
  const auto name = out.Text(c.name);
  const auto driver = out.Text(c.driver);
  std::vector<BYTE> bytes(out.Size());
  PRINTER_INFO_2W info{};
  info.pServerName = detail::InfoBuffer::At<WCHAR>(bytes.data(), server);
  info.pPrinterName = detail::InfoBuffer::At<WCHAR>(bytes.data(), name);
  info.pDriverName = detail::InfoBuffer::At<WCHAR>(bytes.data(), driver);
  // A connection fills only server, name, driver and the network attribute; every other field
  // stays zero.
  info.Attributes = PRINTER_ATTRIBUTE_NETWORK;
  out.Write(bytes.data(), info);
  return bytes;
}

// A level-2 block's pointers moved into the caller's buffer.
void RelocateLevel2(PRINTER_INFO_2W& info, const BYTE* from, BYTE* to) {
  using detail::Relocate;
  // Every pointer field of PRINTER_INFO_2W is moved from the block's base to the block's place in
  // the caller's buffer, including fields these blocks leave null.
  for (WCHAR** text : {&info.pServerName, &info.pPrinterName, &info.pShareName, &info.pPortName, &info.pDriverName,
                       &info.pComment, &info.pLocation, &info.pSepFile, &info.pPrintProcessor, &info.pDatatype,
                       &info.pParameters}) {
    Relocate(*text, from, to);
  }
  Relocate(info.pDevMode, from, to);
  Relocate(info.pSecurityDescriptor, from, to);
}

}  // namespace

DWORD AddPrinterConnection(std::u16string_view name, std::u16string_view driver) {
  if (name.size() < 3 || name.substr(0, 2) != u"\\\\") return ERROR_INVALID_PRINTER_NAME;
  std::u16string keyName(name);
  // Backslashes become commas because a registry key name cannot contain a backslash; Connections
  // reverses this.
  for (auto& ch : keyName) {
    if (ch == u'\\') ch = u',';
  }
  registry::RegKey key;
  if (LONG error = key.Create(HKEY_CURRENT_USER, std::u16string(kConnectionsKey) + u"\\" + keyName, KEY_ALL_ACCESS)) {
    return static_cast<DWORD>(error);
  }
  return static_cast<DWORD>(registry::SetString(key.Get(), value::kPrinterDriver, driver));
}

namespace detail {

BOOL GetPrinterOtherLevel(HANDLE printer, DWORD level, BYTE* buffer, DWORD bufferSize, DWORD* needed) {
  const auto record = HandlePrinter(printer, kReadRights);
  if (!record) return FALSE;
  switch (level) {
    case 1: {
      InfoBuffer out(sizeof(PRINTER_INFO_1W));
      // The description joins name, driver and an empty comment with commas, e.g. "P,Drv,"; a
      // printer with no driver gives "P,,".
      const auto description = out.Text(record->name + u"," + record->driver.value_or(u"") + u",");
      const auto name = out.Text(record->name);
      const auto comment = out.Text(std::u16string());
      if (!out.Fits(buffer, bufferSize, needed)) return FALSE;
      PRINTER_INFO_1W info{};
      info.Flags = PRINTER_ENUM_ICON8;
      info.pDescription = InfoBuffer::At<WCHAR>(buffer, description);
      info.pName = InfoBuffer::At<WCHAR>(buffer, name);
      info.pComment = InfoBuffer::At<WCHAR>(buffer, comment);
      out.Write(buffer, info);
      return TRUE;
    }
    case 3:
      // Level 3 reports no security descriptor.
      return PutPlain(PRINTER_INFO_3{}, buffer, bufferSize, needed);
    case 6:
      return PutPlain(PRINTER_INFO_6{PrinterStatus(record->name)}, buffer, bufferSize, needed);
    case 7: {
      InfoBuffer out(sizeof(PRINTER_INFO_7W));
      if (!out.Fits(buffer, bufferSize, needed)) return FALSE;
      PRINTER_INFO_7W info{};
      // No directory object GUID is given, and the printer is always reported as unpublished.
      info.dwAction = DSPRINT_UNPUBLISH;
      out.Write(buffer, info);
      return TRUE;
    }
    case 8:
    case 9: {
      // The global and the per-user default device mode are one here.
      InfoBuffer out(sizeof(PRINTER_INFO_8W));
      const auto devmode = out.Bytes(record->devmode);
      if (!out.Fits(buffer, bufferSize, needed)) return FALSE;
      PRINTER_INFO_8W info{};
      info.pDevMode = InfoBuffer::At<DEVMODEW>(buffer, devmode);
      out.Write(buffer, info);
      return TRUE;
    }
    default:
      return FailWith(ERROR_INVALID_LEVEL);
  }
}

BOOL GetJobLevel2(HANDLE printer, DWORD jobId, BYTE* buffer, DWORD bufferSize, DWORD* needed) {
  const auto record = HandlePrinter(printer, kReadRights);
  if (!record) return FALSE;
  // Level 2 is built on level 1 from GetJobW; when that read fails, GetJobW's last error stands.
  const auto level1 = ReadLevel([&](BYTE* b, DWORD s, DWORD* n) { return GetJobW(printer, jobId, 1, b, s, n); });
  if (level1.empty()) return FALSE;
  const auto& job = *reinterpret_cast<const JOB_INFO_1W*>(level1.data());
  InfoBuffer out(sizeof(JOB_INFO_2W));
  const auto printerName = out.Text(TextOrNone(job.pPrinterName));
  const auto machine = out.Text(TextOrNone(job.pMachineName));
  const auto user = out.Text(TextOrNone(job.pUserName));
  const auto document = out.Text(TextOrNone(job.pDocument));
  // The notify name is the job's user name.
  const auto notify = out.Text(TextOrNone(job.pUserName));
  const auto datatype = out.Text(TextOrNone(job.pDatatype));
  // Print processor and driver come from the printer, because level 1 has neither.
  const auto processor = out.Text(record->printProcessor);
  const auto driver = out.Text(record->driver);
  if (!out.Fits(buffer, bufferSize, needed)) return FALSE;
  JOB_INFO_2W info{};
  info.JobId = job.JobId;
  info.pPrinterName = InfoBuffer::At<WCHAR>(buffer, printerName);
  info.pMachineName = InfoBuffer::At<WCHAR>(buffer, machine);
  info.pUserName = InfoBuffer::At<WCHAR>(buffer, user);
  info.pDocument = InfoBuffer::At<WCHAR>(buffer, document);
  info.pNotifyName = InfoBuffer::At<WCHAR>(buffer, notify);
  info.pDatatype = InfoBuffer::At<WCHAR>(buffer, datatype);
  info.pPrintProcessor = InfoBuffer::At<WCHAR>(buffer, processor);
  info.pDriverName = InfoBuffer::At<WCHAR>(buffer, driver);
  info.Status = job.Status;
  info.Priority = job.Priority;
  info.Position = job.Position;
  info.TotalPages = job.TotalPages;
  info.PagesPrinted = job.PagesPrinted;
  info.Submitted = job.Submitted;
  out.Write(buffer, info);
  return TRUE;
}

}  // namespace detail

}  // namespace zk::spooler

BOOL EnumPrintersW(DWORD flags, const WCHAR* name, DWORD level, BYTE* buffer, DWORD bufferSize, DWORD* needed,
                   DWORD* returned) {
  using namespace zk::spooler;
  // Null out-parameters and any non-empty name are rejected before anything is written.
  if (needed == nullptr || returned == nullptr || (name != nullptr && name[0] != u'\0')) {
    return FailWith(ERROR_INVALID_PARAMETER);
  }
  *returned = 0;
  // returned is zeroed before the level check, so it reads 0 on every later failure.
  if (level != 2) return FailWith(ERROR_INVALID_LEVEL);
  std::vector<std::vector<BYTE>> blocks;
  if (flags & PRINTER_ENUM_LOCAL) {
    for (const auto& printer : ListPrinters()) {
      // A printer whose level 2 cannot be read, e.g. one deleted after being listed, is left out
      // rather than failing the call.
      auto block = PrinterLevel2(printer);
      if (!block.empty()) blocks.push_back(std::move(block));
    }
  }
  // Connections come after the local printers; with neither flag set, no blocks are packed.
  if (flags & PRINTER_ENUM_CONNECTIONS) {
    for (const auto& c : Connections()) blocks.push_back(ConnectionLevel2(c));
  }
  // PackBlocks lays out the structures first and the texts behind them, moving each block's
  // pointers with RelocateLevel2.
  return detail::PackBlocks<PRINTER_INFO_2W>(blocks, buffer, bufferSize, needed, returned, RelocateLevel2) ? TRUE
                                                                                                    : FALSE;
}
