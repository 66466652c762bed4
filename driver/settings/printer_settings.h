// The settings operations that talk to the spooler: reading a printer's
// settings, writing its "Private DevMode" value, and GetDriverSettings, the
// one operation through which every entry point of both driver halves
// obtains settings.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "driver/settings/devmode_layout.h"
#include "driver/settings/printer_name.h"
#include "platform/spooler/spooler_types.h"

namespace zk::settings {

// How long each window may take over the device-mode-change broadcast.
inline constexpr UINT kDevmodeChangeTimeoutMs = 300;

// The bytes a caller's device mode vouches for: dmSize + dmDriverExtra.
// The pointer must reach at least the header words (72 bytes), as every
// DEVMODEW does. None for a null pointer.
std::optional<std::span<const std::uint8_t>> CallerDevmodeBytes(const DEVMODEW* devmode);

// The printer's stored device mode and "Private DevMode" value, or the
// defaults with the signature set when either is missing or fails its check.
void ReadPrinterSettings(DriverSettingsRecord& record, HANDLE printer, PrinterName name);

// Stores the record's 160-byte value as "Private DevMode" (REG_BINARY).
bool WritePrinterPrivateData(const DriverSettingsRecord& record, HANDLE printer, PrinterName name);

// WM_DEVMODECHANGE to every top-level window, with the printer's name.
void BroadcastDevmodeChange(PrinterName name);

// Flags 0: kDriverSettingsRecordSize, the printer untouched. Otherwise 1, or
// 0 when memory runs out. `output` receives the device mode (DM_COPY) or the
// whole record (GDS_COPY_RECORD), never more than its size; `in` is the
// caller's device mode, the bytes it vouches for. DM_UPDATE writes the value
// (a refused write is not reported) and broadcasts WM_DEVMODECHANGE.
DWORD GetDriverSettings(std::optional<std::span<std::uint8_t>> output, std::optional<std::span<const std::uint8_t>> in,
                        HANDLE printer, PrinterName name, DWORD flags, bool takeCopiesAlways);

}  // namespace zk::settings
