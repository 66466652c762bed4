/*
 * Keeps the user's default printer consistent in three places: the "Device" value, the
 * PRINTER_ATTRIBUTE_DEFAULT bit on stored printers, and the "Former Devices" list.
 * SetDefaultPrinter moves the outgoing default to the front of that list and passes the list to
 * MakeDefault. MakeDefault rewrites every printer's attribute, then the list, then "Device", and
 * stops at the first registry error. OnPrinterGone edits the list for a deleted or renamed
 * printer. Only when that printer was the default does it pick a successor, or clear both values
 * when no printer is left.
 */
#include "platform/spooler/default_printer.h"

#include "platform/registry/reg_key.h"
#include "platform/registry/typed_value.h"
#include "platform/spooler/printer_admin.h"
#include "platform/spooler/spooler_store.h"
#include "platform/text/case_fold.h"
#include "platform/win32/errors.h"

#include <algorithm>
#include <vector>

namespace zk::spooler {
namespace {

std::vector<std::u16string> FormerDefaults() {
  std::vector<std::u16string> names;
  registry::RegKey key;
  // A key that cannot be opened for reading leaves the list empty.
  if (key.Open(HKEY_CURRENT_USER, kUserWindowsKey, KEY_QUERY_VALUE) == 0) {
    registry::GetMultiString(key.Get(), kFormerDefaultsValue, names);
  }
  return names;
}

LONG WriteFormerDefaults(const std::vector<std::u16string>& names) {
  registry::RegKey key;
  if (const LONG error = key.Create(HKEY_CURRENT_USER, kUserWindowsKey)) return error;
  // An empty list deletes the value rather than storing an empty multi-string. A value that is
  // already absent counts as success, so clearing twice is not an error.
  if (names.empty()) {
    const LONG error = RegDeleteValueW(key.Get(), std::u16string(kFormerDefaultsValue).c_str());
    return error == static_cast<LONG>(ERROR_FILE_NOT_FOUND) ? 0 : error;
  }
  return registry::SetMultiString(key.Get(), kFormerDefaultsValue, names);
}

void Forget(std::vector<std::u16string>& names, std::u16string_view printer) {
  // Removes every case-insensitive match, so names that differ only in case all go.
  std::erase_if(names, [&](const std::u16string& name) { return text::EqualsNoCase(name, printer); });
}

// Sets or clears the printer's default attribute.
LONG MarkDefault(const PrinterRecord& printer, bool isDefault) {
  const DWORD attributes =
      isDefault ? (printer.attributes | PRINTER_ATTRIBUTE_DEFAULT) : (printer.attributes & ~PRINTER_ATTRIBUTE_DEFAULT);
  // A printer whose bit is already right needs no write, and the machine key is never opened for
  // it.
  if (attributes == printer.attributes) return 0;
  registry::RegKey key;
  if (const LONG error = key.Open(HKEY_LOCAL_MACHINE, PrinterKeyPath(printer.name), KEY_SET_VALUE)) return error;
  return registry::SetDword(key.Get(), value::kAttributes, attributes);
}

// The printer becomes the one default; `former` is remembered first.
DWORD MakeDefault(const PrinterRecord& chosen, std::vector<std::u16string> formers) {
  // Every listed printer is visited so that the bit ends up on the chosen one alone. A printer
  // whose record cannot be read is skipped. The first failed write aborts, leaving the printers
  // before it already changed.
  for (const auto& name : ListPrinters()) {
    if (const auto other = ReadPrinter(name)) {
      if (const LONG error = MarkDefault(*other, text::EqualsNoCase(other->name, chosen.name))) {
        return static_cast<DWORD>(error);
      }
    }
  }
  // The new default must not also appear among its own former defaults.
  Forget(formers, chosen.name);
  if (const LONG error = WriteFormerDefaults(formers)) return static_cast<DWORD>(error);
  // A printer without a port gets an empty port part, for example "P,winspool,".
  return WriteDefaultDevice(chosen.name, chosen.port.value_or(u""));
}

void ClearDefaultDevice() {
  registry::RegKey windows;
  if (windows.Open(HKEY_CURRENT_USER, kUserWindowsKey, KEY_SET_VALUE) == 0) {
    // The result is ignored: a missing key or value leaves nothing to clear.
    RegDeleteValueW(windows.Get(), std::u16string(kDefaultDeviceValue).c_str());
  }
}

}  // namespace

std::u16string DefaultDeviceText(std::u16string_view printer, std::u16string_view port) {
  // Printer "P" on port "LPT1:" gives "P,winspool,LPT1:". Neither part is checked for commas.
  return std::u16string(printer) + u",winspool," + std::u16string(port);
}

DWORD WriteDefaultDevice(std::u16string_view printer, std::u16string_view port) {
  registry::RegKey key;
  // Create rather than Open, so the first write works even when the key does not exist yet.
  if (const LONG error = key.Create(HKEY_CURRENT_USER, kUserWindowsKey)) return static_cast<DWORD>(error);
  return static_cast<DWORD>(registry::SetString(key.Get(), kDefaultDeviceValue, DefaultDeviceText(printer, port)));
}

std::optional<std::u16string> DefaultPrinterName() {
  registry::RegKey key;
  if (key.Open(HKEY_CURRENT_USER, kUserWindowsKey, KEY_QUERY_VALUE) != 0) return std::nullopt;
  std::u16string device;
  if (registry::GetString(key.Get(), kDefaultDeviceValue, device) != 0) return std::nullopt;
  // Keeps the text before the first comma. Without a comma, find gives npos, min keeps the whole
  // string, and "P" stays "P". With one, "P,winspool,LPT1:" becomes "P".
  device.resize(std::min(device.size(), device.find(u',')));
  if (device.empty()) return std::nullopt;
  return device;
}

DWORD SetDefaultPrinter(std::u16string_view printer) {
  const auto chosen = ReadPrinter(printer);
  // An unknown printer is rejected before anything is written.
  if (!chosen) return ERROR_INVALID_PRINTER_NAME;
  auto formers = FormerDefaults();
  const auto current = DefaultPrinterName();
  // The current default is remembered only if it differs from the chosen printer and still exists.
  // It goes to the front, so the list stays most-recent-first without duplicates.
  if (current && !text::EqualsNoCase(*current, chosen->name) && ReadPrinter(*current)) {
    Forget(formers, *current);
    formers.insert(formers.begin(), *current);
  }
  return MakeDefault(*chosen, std::move(formers));
}

namespace detail {

void OnPrinterGone(std::u16string_view printer, std::optional<std::u16string_view> renamed) {
  auto formers = FormerDefaults();
  const auto current = DefaultPrinterName();
  // Decided before any rewrite, while "Device" still names the old printer.
  const bool wasDefault = current && text::EqualsNoCase(*current, printer);
  if (renamed) {
    for (auto& name : formers) {
      // A rename keeps the name's place in the recency order.
      if (text::EqualsNoCase(name, printer)) name = std::u16string(*renamed);
    }
  } else {
    Forget(formers, printer);
  }
  if (!wasDefault) {
    // Write results are discarded; this function reports nothing.
    WriteFormerDefaults(formers);
    return;
  }
  if (renamed) {
    // A renamed default stays the default under its new name. If its record cannot be read,
    // nothing more happens.
    if (const auto record = ReadPrinter(*renamed)) MakeDefault(*record, std::move(formers));
    return;
  }
  // The one the user had before, else the first printer left, as the
  // system chooses one.
  for (const auto& former : formers) {
    if (const auto record = ReadPrinter(former)) {
      // The list is moved away while it is being iterated. Returning immediately keeps the loop
      // from touching the emptied vector.
      MakeDefault(*record, std::move(formers));
      return;
    }
  }
  for (const auto& name : ListPrinters()) {
    if (const auto record = ReadPrinter(name)) {
      MakeDefault(*record, std::move(formers));
      return;
    }
  }
  // No printer is left, so both values are removed.
  WriteFormerDefaults({});
  ClearDefaultDevice();
}

}  // namespace detail

}  // namespace zk::spooler
