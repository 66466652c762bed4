// Printer data: values under a key of the printer; GetPrinterDataW and
// SetPrinterDataW use its PrinterDriverData key.
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/registry/reg_key.h"
#include "platform/registry/typed_value.h"
#include "platform/spooler/printer_handle.h"
#include "platform/spooler/printer_levels.h"
#include "platform/spooler/spooler.h"
#include "platform/win32/errors.h"
#include "platform/win32/last_error.h"

namespace zk::spooler::detail {

namespace {

// Path of a named subkey under the printer's key, built from the stored printer name.
std::u16string DataKeyPath(const PrinterRecord& p, std::u16string_view keyName) {
  return PrinterKeyPath(p.name) + u"\\" + std::u16string(keyName);
}

// Both Ex calls reject a key name that is null or empty.
bool ValidKeyName(const WCHAR* keyName) { return keyName != nullptr && keyName[0] != u'\0'; }

}  // namespace

}  // namespace zk::spooler::detail

DWORD GetPrinterDataW(HANDLE printer, const WCHAR* valueName, DWORD* type, BYTE* data, DWORD size, DWORD* needed) {
  // The key name is copied into an owned string to pass a null-terminated pointer; the Ex call
  // makes every check.
  const std::u16string keyName(zk::spooler::value::kPrinterDataKey);
  return GetPrinterDataExW(printer, keyName.c_str(), valueName, type, data, size, needed);
}

DWORD SetPrinterDataW(HANDLE printer, const WCHAR* valueName, DWORD type, const BYTE* data, DWORD size) {
  const std::u16string keyName(zk::spooler::value::kPrinterDataKey);
  return SetPrinterDataExW(printer, keyName.c_str(), valueName, type, data, size);
}

DWORD GetPrinterDataExW(HANDLE printer, const WCHAR* keyName, const WCHAR* valueName, DWORD* type, BYTE* data,
                        DWORD size, DWORD* needed) {
  using namespace zk::spooler::detail;
  // The handle is checked first, so a bad handle or missing rights is reported before any
  // parameter error.
  const auto record = HandlePrinter(printer, kReadRights);
  if (!record) return GetLastError();
  if (!ValidKeyName(keyName) || valueName == nullptr || needed == nullptr) return ERROR_INVALID_PARAMETER;
  zk::registry::RegKey key;
  // Any failure to open the data key, including a missing key, is reported as
  // ERROR_FILE_NOT_FOUND.
  if (key.Open(HKEY_LOCAL_MACHINE, DataKeyPath(*record, keyName), KEY_QUERY_VALUE) != 0) return ERROR_FILE_NOT_FOUND;
  DWORD storedType = 0;
  std::vector<BYTE> bytes;
  if (const LONG error = zk::registry::QueryValue(key.Get(), valueName, storedType, bytes)) {
    return static_cast<DWORD>(error);
  }
  *needed = static_cast<DWORD>(bytes.size());
  if (type != nullptr) *type = storedType;
  // needed is already set, so a short or null buffer gets ERROR_MORE_DATA along with the size to
  // retry with; e.g. 12 stored bytes with size 8 give needed 12. An empty value succeeds even with
  // a null buffer.
  if (size < bytes.size() || (data == nullptr && !bytes.empty())) return ERROR_MORE_DATA;
  if (!bytes.empty()) std::memcpy(data, bytes.data(), bytes.size());
  return ERROR_SUCCESS;
}

DWORD SetPrinterDataExW(HANDLE printer, const WCHAR* keyName, const WCHAR* valueName, DWORD type, const BYTE* data,
                        DWORD size) {
  using namespace zk::spooler::detail;
  // Writing printer data needs administer rights, while reading accepts either read right.
  const auto record = HandlePrinter(printer, PRINTER_ACCESS_ADMINISTER);
  if (!record) return GetLastError();
  if (!ValidKeyName(keyName) || valueName == nullptr || (data == nullptr && size != 0)) return ERROR_INVALID_PARAMETER;
  zk::registry::RegKey key;
  // Create makes the data key when it does not exist yet.
  if (const LONG error = key.Create(HKEY_LOCAL_MACHINE, DataKeyPath(*record, keyName), KEY_SET_VALUE)) {
    return static_cast<DWORD>(error);
  }
  // A null data pointer is allowed only with size 0 and is stored as an empty value.
  const std::span<const BYTE> bytes(data, data == nullptr ? 0 : size);
  return static_cast<DWORD>(zk::registry::SetValue(key.Get(), valueName, type, bytes));
}
