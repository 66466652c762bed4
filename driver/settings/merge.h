// Merging a caller's device mode into the printer's settings.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>

#include "driver/settings/devmode_layout.h"
#include "driver/settings/printer_name.h"
#include "driver/settings/proc_caps.h"

namespace zk::settings {

// Reads the print processor's capabilities for the printer (from the value
// kPrintProcCapsValueName); none when they cannot be read. The merge asks only
// when the caller's record is this driver's own.
using ProcCapsReader = std::function<std::optional<ProcCapsInfo>()>;

// Merges the caller's device mode `in` (the bytes it vouches for) into the
// record and rebuilds the record's public part. Public fields are taken within
// their tables and ranges; the private part is taken only when `mismatchBits`
// is 0. `takeCopiesAlways` takes dmCopies without DM_COPIES (the graphics
// driver's merge).
void MergeDevmode(DriverSettingsRecord& record, std::span<const std::uint8_t> in, PrinterName printerName,
                  bool takeCopiesAlways, DWORD mismatchBits, const ProcCapsReader& readProcCaps);

// The mismatch bits a merge is run with: from Windows Vista on the device name
// is not compared.
DWORD CallerMismatchBits(std::span<const std::uint8_t> in, PrinterName printerName, int versionCode);

// The merge step of GetDriverSettings: mismatch bits, the caller's signature
// when its record is this driver's, then MergeDevmode.
void ApplyCallerDevmode(DriverSettingsRecord& record, std::span<const std::uint8_t> in, PrinterName printerName,
                        int versionCode, bool takeCopiesAlways, const ProcCapsReader& readProcCaps);

}  // namespace zk::settings
