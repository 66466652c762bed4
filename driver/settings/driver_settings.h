// The parts of GetDriverSettings and ReadPrinterSettings that do not talk to
// the spooler: building the working record from what the spooler stored, and
// what the call hands back to its caller.
//
// GetDriverSettings (flags, caller's device mode `in`):
//   flags 0                   -> kDriverSettingsRecordSize, printer untouched
//   record = LoadStoredSettings(stored device mode, stored "Private DevMode")
//   WantsMerge(flags, in)     -> ApplyCallerDevmode (merge.h)
//   DM_UPDATE                 -> write "Private DevMode", broadcast
//   SettingsOutput(...)       -> bytes for the caller's output
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "driver/settings/devmode_layout.h"
#include "driver/settings/printer_name.h"
#include "platform/spooler/document_property_modes.h"

namespace zk::settings {

// Flags of GetDriverSettings: the spooler's own, and two of the settings core.
using ::DM_COPY;
using ::DM_MODIFY;
using ::DM_UPDATE;
inline constexpr DWORD GDS_COPY_RECORD = 0x1000;
inline constexpr DWORD GDS_MERGE = 0x2000;

// Printer-data values of the settings core.
inline constexpr char16_t kPrivateDevmodeValueName[] = u"Private DevMode";
inline constexpr char16_t kUserModeDriverValueName[] = u"SPLUserModePrinterDriver";

// The working record from the printer's stored device mode (the bytes the
// spooler gave, normally dmSize + dmDriverExtra) and its stored
// "Private DevMode" value; either may be absent. Before Windows Vista the
// stored device mode must also name this printer. Anything missing, failing
// its check, or a value of any size but 160 gives the defaults with the
// signature set. Answers true when the stored settings were taken.
bool LoadStoredSettings(DriverSettingsRecord& record, std::optional<std::span<const std::uint8_t>> storedDevmode,
                        std::optional<std::span<const std::uint8_t>> storedValue, PrinterName printerName,
                        int versionCode);

// A caller's device mode is merged (DM_MODIFY or GDS_MERGE, and one is given).
constexpr bool WantsMerge(DWORD flags, bool haveInput) {
  return haveInput && (flags & (DM_MODIFY | GDS_MERGE)) != 0;
}

// What the caller's output receives: the whole working record for
// GDS_COPY_RECORD; for DM_COPY the working record's device mode, or, when a
// merge was asked for an input shorter than 220 bytes, that input as given
// (its public bytes, then at most 23,064 private bytes behind them). Empty
// when nothing is copied.
std::vector<std::uint8_t> SettingsOutput(const DriverSettingsRecord& record,
                                         std::optional<std::span<const std::uint8_t>> in, DWORD flags);

}  // namespace zk::settings
