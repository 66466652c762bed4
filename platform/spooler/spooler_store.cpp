/*
 * Reads printers and drivers from HKEY_LOCAL_MACHINE into records and builds their key paths. Each
 * read opens the key for query only and returns nullopt when it cannot be opened. String values go
 * through Text, so a missing value becomes an empty optional. PrinterOwnName trims caller-supplied
 * names before they serve as key names.
 */
#include "platform/spooler/spooler_store.h"

#include "platform/registry/reg_key.h"
#include "platform/registry/typed_value.h"

namespace zk::spooler {

namespace {

std::optional<std::u16string> Text(HKEY key, std::u16string_view name) {
  std::u16string text;
  // Any nonzero result, a missing value included, is treated as the field being absent.
  if (registry::GetString(key, name, text) != 0) return std::nullopt;
  return text;
}

}  // namespace

std::u16string PrinterKeyPath(std::u16string_view printer) {
  return std::u16string(kPrintersKey) + u"\\" + std::u16string(printer);
}

std::u16string DriverKeyPath(std::u16string_view driver) {
  return std::u16string(kDriversKeyX64) + u"\\" + std::u16string(driver);
}

// For example, "\\SRV\Lp,LocalOnly" drops "\\SRV\" and cuts at the comma to give "Lp", while
// "\\SRV" with no second backslash gives an empty name. The result views the caller's storage.
std::u16string_view PrinterOwnName(std::u16string_view name) {
  if (name.starts_with(u"\\\\")) {
    const auto slash = name.find(u'\\', 2);
    name.remove_prefix(slash == std::u16string_view::npos ? name.size() : slash + 1);
  }
  return name.substr(0, name.find(u','));
}

std::optional<PrinterRecord> ReadPrinter(std::u16string_view printer) {
  // Key names may not hold a backslash; an empty one would open the parent.
  if (printer.empty() || printer.find(u'\\') != std::u16string_view::npos) return std::nullopt;
  registry::RegKey key;
  if (key.Open(HKEY_LOCAL_MACHINE, PrinterKeyPath(printer), KEY_QUERY_VALUE) != 0) {
    return std::nullopt;
  }
  PrinterRecord r;
  // The name falls back to the key name when no Name value is stored.
  r.name = Text(key.Get(), value::kName).value_or(std::u16string(printer));
  r.port = Text(key.Get(), value::kPort);
  r.driver = Text(key.Get(), value::kPrinterDriver);
  r.printProcessor = Text(key.Get(), value::kPrintProcessor);
  r.datatype = Text(key.Get(), value::kDatatype);
  registry::GetDword(key.Get(), value::kAttributes, r.attributes);
  std::vector<BYTE> devmode;
  // devmode is set only when the read succeeds, so an empty optional means no stored bytes.
  if (registry::GetBinary(key.Get(), value::kDefaultDevmode, devmode) == 0) {
    r.devmode = std::move(devmode);
  }
  return r;
}

std::optional<DriverRecord> ReadDriver(std::u16string_view driver) {
  if (driver.empty() || driver.find(u'\\') != std::u16string_view::npos) return std::nullopt;
  registry::RegKey key;
  if (key.Open(HKEY_LOCAL_MACHINE, DriverKeyPath(driver), KEY_QUERY_VALUE) != 0) {
    return std::nullopt;
  }
  DriverRecord r;
  // A driver's name is always its key name.
  r.name = std::u16string(driver);
  r.driverFile = Text(key.Get(), value::kDriverFile);
  r.dataFile = Text(key.Get(), value::kDataFile);
  r.configFile = Text(key.Get(), value::kConfigFile);
  r.helpFile = Text(key.Get(), value::kHelpFile);
  registry::GetMultiString(key.Get(), value::kDependentFiles, r.dependentFiles);
  r.monitor = Text(key.Get(), value::kMonitor);
  r.datatype = Text(key.Get(), value::kDatatype);
  return r;
}

}  // namespace zk::spooler
