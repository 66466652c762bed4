// Tray cards: the bidi answers and notifications into the per-printer value.
#include "driver/ui/tray_cards.h"

#include <array>
#include <memory>
#include <new>
#include <optional>
#include <vector>

#include "driver/settings/defaults.h"
#include "driver/settings/model_tables.h"
#include "driver/settings/printer_access.h"
#include "driver/settings/printer_info.h"
#include "driver/settings/printer_query.h"
#include "driver/settings/printer_settings.h"
#include "driver/settings/windows_version.h"
#include "driver/ui/bidi_query.h"
#include "driver/ui/bidi_xml_reader.h"
#include "platform/spooler/printer_levels.h"
#include "platform/spooler/spooler.h"
#include "platform/text/case_fold.h"
#include "platform/text/fixed_field.h"

namespace zk::ui {

namespace {

using namespace zk::settings;

// Drivers that run in user mode, and the value that tells the spooler so.
struct UserModeDriver {
  std::u16string_view driverName;
  std::u16string_view value;
};
// Only a driver name that equals a row's name exactly, letter case included, gets that row's value
// written.
constexpr std::array<UserModeDriver, 1> kUserModeDrivers{{
    {u"QL-PDK Driver CM with UserMode", u"QLPDKUM"},
}};

// The buffer holds 260 UTF-16 units, so WriteUserModeValue lends the query 520 bytes.
constexpr std::size_t kDriverNameChars = 260;

// A linear scan, so when two paper rows share a tray value the lower row wins. With no match the
// result is empty and SetTrayCard answers kDefaultRow.
std::optional<std::size_t> TrayPaperRow(std::int64_t trayValue) {
  const auto papers = Model().papers;
  for (std::size_t row = 0; row < papers.size(); ++row) {
    if (papers[row].trayValue == trayValue) return row;
  }
  return std::nullopt;
}

// Any tray other than kTray1 selects the tray-2 field. Both callers pass only the values
// TrayOfPath returns.
DWORD& TrayField(PrinterPrivateData& data, int tray) {
  return tray == kTray1 ? data.tray1PaperRow : data.tray2PaperRow;
}

// A printer opened with all access for the length of one step.
class AdminPrinter {
 public:
  // opened_ records whether the open succeeded, and the destructor closes only then. Each early
  // return in SetTrayCard and InitializePrinterData therefore releases a handle that was really
  // opened.
  explicit AdminPrinter(PrinterName name) { opened_ = OpenPrinterByName(name, kOpenWithAllAccess, handle_); }
  ~AdminPrinter() {
    if (opened_) ClosePrinterHandle(handle_);
  }
  // Copying is deleted so that one handle is never closed twice.
  AdminPrinter(const AdminPrinter&) = delete;
  AdminPrinter& operator=(const AdminPrinter&) = delete;
  bool Opened() const { return opened_; }
  HANDLE Get() const { return handle_; }

 private:
  HANDLE handle_ = nullptr;
  bool opened_ = false;
};

// QueryTrayCards matches enumerated schema paths exactly (anyCase false). OnConfigurationChange
// matches notification paths in any letter case (anyCase true).
std::optional<int> TrayOfPath(std::u16string_view path, bool anyCase) {
  const auto same = [&](std::u16string_view want) { return anyCase ? text::EqualsNoCase(path, want) : path == want; };
  if (same(kTray1Path)) return kTray1;
  if (same(kTray2Path)) return kTray2;
  return std::nullopt;
}

// A failed name query returns with nothing written. Otherwise each table row whose name equals the
// driver name gets its value written.
void WriteUserModeValue(HANDLE printer, PrinterName name) {
  std::array<char16_t, kDriverNameChars> buffer{};
  const std::span<std::uint8_t> bytes(reinterpret_cast<std::uint8_t*>(buffer.data()), sizeof(buffer));
  if (!QueryPrinterInfo(printer, name, bytes, kPrinterInfoDriverName)) return;
  const std::u16string_view driver = text::FieldText(buffer);
  for (const auto& row : kUserModeDrivers) {
    if (driver == row.driverName) WriteUserModeDriverValue(printer, name, row.value);
  }
}

}  // namespace

// The lookup runs first, so an unknown tray value returns kDefaultRow without opening the printer.
// With a known value the row is returned even when opening, allocating or writing fails. For
// example, a value found at paper row 3 returns 3 whether or not it was stored.
DWORD SetTrayCard(PrinterName printer, std::int64_t trayValue, int tray, bool lookupOnly) {
  const auto row = TrayPaperRow(trayValue);
  if (!row) return kDefaultRow;
  if (lookupOnly) return static_cast<DWORD>(*row);
  AdminPrinter handle(printer);
  if (!handle.Opened()) return static_cast<DWORD>(*row);
  // With nothrow new, an allocation failure becomes a null pointer that is checked, not an
  // exception leaving the call.
  const auto record = std::unique_ptr<DriverSettingsRecord>(new (std::nothrow) DriverSettingsRecord());
  if (!record) return static_cast<DWORD>(*row);
  // The stored settings are read first so that writing them back changes only the one tray field.
  ReadPrinterSettings(*record, handle.Get(), printer);
  TrayField(record->privateData, tray) = static_cast<DWORD>(*row);
  // The printer is published again only after the private data was actually written.
  if (WritePrinterPrivateData(*record, handle.Get(), printer)) {
    PRINTER_INFO_7W publish{nullptr, DSPRINT_UPDATE};
    SetPrinterW(handle.Get(), 7, reinterpret_cast<BYTE*>(&publish), 0);
  }
  return static_cast<DWORD>(*row);
}

// The schema count is asked for first with no buffer, then the entries are filled. Only BIDI_INT
// values of the two tray paths change `data`. Each is looked up with lookupOnly, so nothing is
// stored here; the caller writes the record.
void QueryTrayCards(PrinterPrivateData& data, PrinterName printer) {
  if (!printer) return;
  const std::size_t count = BidiEnumSchema(*printer, std::nullopt);
  if (count == 0) return;
  std::vector<BidiSchemaEntry> entries(count);
  // The vector is cut to the count the second call reports, in case it is fewer than the first
  // count.
  entries.resize(BidiEnumSchema(*printer, std::span<BidiSchemaEntry>(entries)));
  for (BidiSchemaEntry& entry : entries) {
    const auto tray = TrayOfPath(entry.path, false);
    if (!tray || !BidiGetValue(*printer, entry) || entry.type != BIDI_INT) continue;
    TrayField(data, *tray) = SetTrayCard(printer, entry.number, *tray, true);
  }
}

// Defaults are built, trays are queried only from the Windows XP version code on, and the record
// is written. The user-mode value is written whenever the printer opened, even if the record could
// not be allocated.
void InitializePrinterData(PrinterName printer) {
  AdminPrinter handle(printer);
  if (!handle.Opened()) return;
  if (const auto record = std::unique_ptr<DriverSettingsRecord>(new (std::nothrow) DriverSettingsRecord())) {
    BuildDefaultSettings(*record, printer);
    record->devmode.signature = kDevmodeSignature;
    // The trays go into record->privateData before WritePrinterPrivateData, so the one write
    // stores them together with the defaults.
    if (CurrentWindowsVersionCode() >= kVersionCodeWindowsXp) QueryTrayCards(record->privateData, printer);
    WritePrinterPrivateData(*record, handle.Get(), printer);
  }
  WriteUserModeValue(handle.Get(), printer);
}

// Each matching entry calls SetTrayCard separately, which opens the printer and writes once per
// entry. If a tray appears twice, its last value stays stored. Non-integer and non-tray entries
// are skipped, and results are ignored.
void OnConfigurationChange(PrinterName printer, std::u16string_view notification) {
  for (const BidiSchemaEntry& entry : ParseBidiXml(notification)) {
    if (entry.type != BIDI_INT) continue;
    if (const auto tray = TrayOfPath(entry.path, true)) SetTrayCard(printer, entry.number, *tray, false);
  }
}

}  // namespace zk::ui
