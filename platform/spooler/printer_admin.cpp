/*
 * Stores printers and drivers as registry keys under HKEY_LOCAL_MACHINE, with one value per
 * setting. AddPrinter creates a key that must be new, checks that the driver is installed, and
 * writes each field; a field with no value removes its registry value. DeletePrinter removes the
 * key through RemovePrinterKey, then deletes the printer's jobs and reports the printer gone. The
 * listings enumerate subkeys and values and keep only entries that ReadPrinter accepts.
 * AddPrinterDriver creates or reopens the driver's key and writes its files.
 */
#include "platform/spooler/printer_admin.h"

#include "platform/registry/reg_key.h"
#include "platform/registry/typed_value.h"
#include "platform/spooler/default_printer.h"
#include "platform/spooler/jobs.h"
#include "platform/spooler/jobs_internal.h"
#include "platform/spooler/spooler_store.h"
#include "platform/text/case_fold.h"
#include "platform/win32/errors.h"

namespace zk::spooler {

namespace {

DWORD Result(LONG error) { return static_cast<DWORD>(error); }

bool ValidPrinterName(std::u16string_view name) {
  // A backslash would make the name a nested key path; a comma is refused as well.
  return !name.empty() && name.size() <= REG_MAX_KEY_NAME && name.find_first_of(u"\\,") == std::u16string_view::npos;
}

// Writes the text, or removes the value when there is none.
LONG PutText(HKEY key, std::u16string_view name, const std::optional<std::u16string>& text) {
  if (text) return registry::SetString(key, name, *text);
  const LONG error = RegDeleteValueW(key, std::u16string(name).c_str());
  // A value that is already absent counts as removed, so clearing twice succeeds.
  return error == static_cast<LONG>(ERROR_FILE_NOT_FOUND) ? 0 : error;
}

LONG PutDevmode(HKEY key, std::optional<std::span<const std::uint8_t>> devmode) {
  if (devmode) return registry::SetBinary(key, value::kDefaultDevmode, *devmode);
  return PutText(key, value::kDefaultDevmode, std::nullopt);
}

}  // namespace

DWORD AddPrinter(const PrinterSetup& s) {
  if (!ValidPrinterName(s.name)) return ERROR_INVALID_PRINTER_NAME;
  registry::RegKey key;
  DWORD disposition = 0;
  if (const LONG error = key.Create(HKEY_LOCAL_MACHINE, PrinterKeyPath(s.name), KEY_ALL_ACCESS, &disposition)) {
    return Result(error);
  }
  // A key that already existed is left untouched.
  if (disposition != REG_CREATED_NEW_KEY) return ERROR_PRINTER_ALREADY_EXISTS;
  // A printer prints through a driver the machine has: one it lacks is
  // refused, once the caller is known to be allowed to add printers.
  if (s.driver && !ReadDriver(*s.driver)) {
    // The key is closed before its tree is removed.
    key.Close();
    RemovePrinterKey(s.name);
    return ERROR_UNKNOWN_PRINTER_DRIVER;
  }
  std::optional<std::span<const std::uint8_t>> devmode;
  if (s.devmode) devmode = *s.devmode;
  // Every write runs before the loop checks anything, in left-to-right order, so the later values
  // are attempted even when an earlier one fails. The first nonzero error is the one returned. The
  // default bit is never stored.
  for (const LONG error : {registry::SetString(key.Get(), value::kName, s.name), PutText(key.Get(), value::kPort, s.port),
                           PutText(key.Get(), value::kPrinterDriver, s.driver),
                           PutText(key.Get(), value::kPrintProcessor, s.printProcessor),
                           PutText(key.Get(), value::kDatatype, s.datatype),
                           registry::SetDword(key.Get(), value::kAttributes, s.attributes & ~PRINTER_ATTRIBUTE_DEFAULT),
                           PutDevmode(key.Get(), devmode)}) {
    if (error != 0) return Result(error);
  }
  // The default attribute goes with the user's default printer: one printer at a time.
  if ((s.attributes & PRINTER_ATTRIBUTE_DEFAULT) != 0) return SetDefaultPrinter(s.name);
  return ERROR_SUCCESS;
}

DWORD RemovePrinterKey(std::u16string_view name) {
  if (!ReadPrinter(name)) return ERROR_INVALID_PRINTER_NAME;
  registry::RegKey printers;
  if (const LONG error = printers.Open(HKEY_LOCAL_MACHINE, kPrintersKey, KEY_ALL_ACCESS)) return Result(error);
  // Removes the whole subtree, including the printer's data.
  return Result(RegDeleteTreeW(printers.Get(), std::u16string(name).c_str()));
}

DWORD DeletePrinter(std::u16string_view name) {
  const auto record = ReadPrinter(name);
  if (!record) return ERROR_INVALID_PRINTER_NAME;
  // The stored spelling of the name is used, not the caller's.
  if (const DWORD error = RemovePrinterKey(record->name)) return error;
  // Its jobs go with it: nothing would print them any more, and a later
  // printer of the same name must not take them up.
  for (const DWORD job : PrinterJobs(record->name)) detail::DeleteJob(job);
  detail::OnPrinterGone(record->name);
  return ERROR_SUCCESS;
}

DWORD SetPrinterDevmode(std::u16string_view name, std::optional<std::span<const std::uint8_t>> devmode) {
  if (!ReadPrinter(name)) return ERROR_INVALID_PRINTER_NAME;
  registry::RegKey key;
  if (const LONG error = key.Open(HKEY_LOCAL_MACHINE, PrinterKeyPath(name), KEY_SET_VALUE)) return Result(error);
  return Result(PutDevmode(key.Get(), devmode));
}

DWORD ChangePrinterAttributes(std::u16string_view name, DWORD set, DWORD clear) {
  const auto record = ReadPrinter(name);
  if (!record) return ERROR_INVALID_PRINTER_NAME;
  registry::RegKey key;
  if (const LONG error = key.Open(HKEY_LOCAL_MACHINE, PrinterKeyPath(record->name), KEY_SET_VALUE)) return Result(error);
  // Clear is applied before set, so a bit in both ends up set. For example, 0x44 with clear 0x04
  // and set 0x01 becomes 0x41.
  return Result(registry::SetDword(key.Get(), value::kAttributes, (record->attributes & ~clear) | set));
}

std::vector<std::u16string> ListPrinters() {
  std::vector<std::u16string> names;
  registry::RegKey printers;
  if (printers.Open(HKEY_LOCAL_MACHINE, kPrintersKey, KEY_READ) != 0) return names;
  for (DWORD i = 0;; ++i) {
    WCHAR name[REG_MAX_KEY_NAME + 1];
    DWORD length = REG_MAX_KEY_NAME + 1;
    // Any enumeration error, the end of the keys included, stops the loop. A key that ReadPrinter
    // rejects is skipped.
    if (RegEnumKeyExW(printers.Get(), i, name, &length) != 0) break;
    if (const auto printer = ReadPrinter(std::u16string_view(name, length))) names.push_back(printer->name);
  }
  return names;
}

std::optional<std::vector<PrinterDataValue>> ListPrinterData(std::u16string_view printer) {
  if (!ReadPrinter(printer)) return std::nullopt;
  std::vector<PrinterDataValue> values;
  registry::RegKey data;
  if (data.Open(HKEY_LOCAL_MACHINE, PrinterKeyPath(printer) + u"\\" + std::u16string(value::kPrinterDataKey),
                KEY_READ) != 0) {
    // A known printer with no data key gives an empty list; an unknown printer gives none.
    return values;
  }
  for (DWORD i = 0;; ++i) {
    std::u16string name(REG_MAX_VALUE_NAME + 1, u'\0');
    DWORD length = REG_MAX_VALUE_NAME + 1;
    DWORD type = 0;
    DWORD size = 0;
    // This probe only fetches the name, type and size; `length` comes back without the NUL.
    if (RegEnumValueW(data.Get(), i, name.data(), &length, &type, nullptr, &size) != 0) break;
    name.resize(length);
    PrinterDataValue v{name, type, {}};
    // A value that cannot be read is skipped rather than failing the listing.
    if (registry::QueryValue(data.Get(), name, v.type, v.data) != 0) continue;
    values.push_back(std::move(v));
  }
  return values;
}

DWORD AddPrinterDriver(const DriverSetup& s) {
  if (s.name.empty() || s.name.size() > REG_MAX_KEY_NAME || s.name.find(u'\\') != std::u16string::npos) {
    return ERROR_INVALID_PARAMETER;
  }
  registry::RegKey key;
  // Create also opens an existing key, which is why an existing driver is replaced.
  if (const LONG error = key.Create(HKEY_LOCAL_MACHINE, DriverKeyPath(s.name), KEY_ALL_ACCESS)) return Result(error);
  LONG dependents = 0;
  // An empty list removes the value instead of writing an empty multi-string.
  if (s.dependentFiles.empty()) {
    dependents = PutText(key.Get(), value::kDependentFiles, std::nullopt);
  } else {
    dependents = registry::SetMultiString(key.Get(), value::kDependentFiles, s.dependentFiles);
  }
  for (const LONG error : {PutText(key.Get(), value::kDriverFile, s.driverFile),
                           PutText(key.Get(), value::kDataFile, s.dataFile),
                           PutText(key.Get(), value::kConfigFile, s.configFile),
                           PutText(key.Get(), value::kHelpFile, s.helpFile), dependents,
                           PutText(key.Get(), value::kMonitor, s.monitor),
                           PutText(key.Get(), value::kDatatype, s.datatype),
                           registry::SetDword(key.Get(), value::kVersion, kDriverVersion3)}) {
    if (error != 0) return Result(error);
  }
  return ERROR_SUCCESS;
}

}  // namespace zk::spooler
