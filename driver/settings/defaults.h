// The default settings of a printer, and the public part of the device mode
// rebuilt from the private one.
#pragma once

#include "driver/settings/devmode_layout.h"
#include "driver/settings/printer_name.h"

namespace zk::settings {

// dmFields of every record this driver builds, before the N-up and collate bits.
inline constexpr DWORD kPublicFields = DM_ORIENTATION | DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH | DM_COPIES |
                                       DM_DEFAULTSOURCE | DM_PRINTQUALITY | DM_COLOR | DM_YRESOLUTION | DM_MEDIATYPE;
static_assert(kPublicFields == 0x02002F0F);

inline constexpr SHORT kPublicScale = 100;

inline constexpr DWORD kDefaultHalftoneIndex = 1;
inline constexpr DWORD kMaxHalftoneIndex = 3;

// The halftone index to use: a stored record may hold one outside 0..3,
// which then selects the default.
constexpr DWORD UsableHalftoneIndex(DWORD index) {
  return index <= kMaxHalftoneIndex ? index : kDefaultHalftoneIndex;
}

// dmDriverVersion of the record.
DWORD GetDriverVersion();

// Fills the whole record with the defaults and rebuilds its public part. The
// signature stays 0: the caller sets it where a complete record is wanted.
void BuildDefaultSettings(DriverSettingsRecord& record, PrinterName printerName);

// Rebuilds the 220-byte public part from DriverOptions and the feature
// selectors of the record's 160-byte value.
void FillPublicDevmode(DriverSettingsRecord& record, PrinterName printerName);

// Build options: 1 (chunk size of the stored value) answers -1, one value of
// 160 bytes; 2, 3 and 4 answer 1; any other option -1.
LONG GetBuildOption(int option);

}  // namespace zk::settings
