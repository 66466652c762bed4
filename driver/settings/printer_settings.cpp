/*
 * Reads a printer's stored device mode and "Private DevMode" value into a DriverSettingsRecord,
 * optionally merges a caller's device mode into it, optionally writes the value back and
 * broadcasts the change, then copies the requested bytes out. GetDriverSettings is the entry
 * point. With flags 0 it returns the record size and never touches the printer. Otherwise
 * GetDriverSettingsOrThrow runs the steps in a fixed order: read, merge, write, copy. That order
 * lets the merge start from the stored settings and makes the write and the output carry the
 * caller's changes. An allocation failure anywhere in those steps becomes a return of 0.
 */
#include "driver/settings/printer_settings.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "driver/settings/devmode_codec.h"
#include "driver/settings/driver_settings.h"
#include "driver/settings/header_check.h"
#include "driver/settings/merge.h"
#include "driver/settings/printer_access.h"
#include "driver/settings/printer_query.h"
#include "driver/settings/windows_version.h"
#include "platform/codec/little_endian.h"
#include "platform/registry/registry.h"
#include "platform/spooler/spooler.h"
#include "platform/windows/broadcast.h"

namespace zk::settings {

namespace {

// PrinterInfoType code of the printer's stored device mode.
constexpr int kStoredDevmodeCode = 10;

// Returns 1 on every path that does not throw; std::bad_alloc propagates to GetDriverSettings,
// which turns it into 0.
DWORD GetDriverSettingsOrThrow(std::optional<std::span<std::uint8_t>> output,
                               std::optional<std::span<const std::uint8_t>> in, HANDLE printer, PrinterName name,
                               DWORD flags, bool takeCopiesAlways) {
  // The record is allocated on the heap, so even this first step can throw std::bad_alloc.
  auto record = std::make_unique<DriverSettingsRecord>();
  ReadPrinterSettings(*record, printer, name);
  if (WantsMerge(flags, in.has_value())) {
    // The capabilities are read only if ApplyCallerDevmode invokes this callback; a failed read
    // reaches it as nullopt rather than as zeroed caps.
    const ProcCapsReader readProcCaps = [&]() -> std::optional<ProcCapsInfo> {
      ProcCapsInfo caps;
      if (!ReadPrintProcCaps(printer, name, kPrintProcCapsValueName, caps)) return std::nullopt;
      return caps;
    };
    // `in` is dereferenced here, so the merge must only be entered when it holds a value;
    // WantsMerge is given in.has_value() to decide that.
    ApplyCallerDevmode(*record, *in, name, CurrentWindowsVersionCode(), takeCopiesAlways, readProcCaps);
  }
  // Written after the merge so the stored value includes the caller's changes;
  // WritePrinterPrivateData's result is dropped.
  if (flags & DM_UPDATE) {
    WritePrinterPrivateData(*record, printer, name);  // a refused write is not reported
    BroadcastDevmodeChange(name);
  }
  if (output) {
    const auto bytes = SettingsOutput(*record, in, flags);
    // The copy is cut to the output's size: an output shorter than the bytes gets only the leading
    // part, and a longer one keeps its remaining bytes as they were.
    std::copy_n(bytes.begin(), std::min(bytes.size(), output->size()), output->begin());
  }
  return 1;
}

}  // namespace

// The span is never shorter than the header. For example, dmSize 60 with dmDriverExtra 0 still
// gives kHeaderEnd bytes, while dmSize 220 with dmDriverExtra 8 gives 228.
std::optional<std::span<const std::uint8_t>> CallerDevmodeBytes(const DEVMODEW* devmode) {
  if (devmode == nullptr) return std::nullopt;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(devmode);
  // Reads dmSize and dmDriverExtra through a header-sized span, so the pointer must reach
  // kHeaderEnd bytes before the real size is known.
  const std::span<const std::uint8_t> header(bytes, dm::kHeaderEnd);
  const std::size_t size = le::Load<WORD>(header, dm::kSize);
  const std::size_t extra = le::Load<WORD>(header, dm::kDriverExtra);
  return std::span<const std::uint8_t>(bytes, std::max(size + extra, dm::kHeaderEnd));
}

void ReadPrinterSettings(DriverSettingsRecord& record, HANDLE printer, PrinterName name) {
  // dmSize + dmDriverExtra bytes of it, at most 23,284, the rest zero.
  std::vector<std::uint8_t> devmode(kPrivateDevmodeSize);
  std::optional<std::span<const std::uint8_t>> devmodeBytes;
  // The stored device mode is offered only when the query succeeds; otherwise LoadStoredSettings
  // gets nullopt for it.
  if (QueryPrinterInfo(printer, name, devmode, kStoredDevmodeCode)) devmodeBytes = devmode;

  std::array<std::uint8_t, kPrinterPrivateDataSize> value{};
  DWORD reported = 0;
  std::optional<std::span<const std::uint8_t>> valueBytes;
  if (ReadPrinterDataValue(printer, name, kPrivateDevmodeValueName, value, reported)) {
    // The reported size can exceed the buffer, so the value is cut to what was actually read into
    // `value`.
    valueBytes = std::span<const std::uint8_t>(value).first(std::min<std::size_t>(reported, value.size()));
  }
  LoadStoredSettings(record, devmodeBytes, valueBytes, name, CurrentWindowsVersionCode());
}

bool WritePrinterPrivateData(const DriverSettingsRecord& record, HANDLE printer, PrinterName name) {
  const auto bytes = EncodePrinterPrivateData(record.privateData);
  return WritePrinterDataValue(printer, name, kPrivateDevmodeValueName, REG_BINARY, bytes);
}

void BroadcastDevmodeChange(PrinterName name) {
  // The name is copied into a local string whose buffer lParam points to, so it stays alive until
  // SendMessageTimeoutW returns; without a name, lParam is 0.
  const std::u16string text(name.value_or(std::u16string_view()));
  const LPARAM lParam = name ? reinterpret_cast<LPARAM>(text.c_str()) : 0;
  DWORD_PTR result = 0;
  // With SMTO_ABORTIFHUNG, hung windows are skipped and each other window may take up to the
  // timeout; neither the call's result nor `result` is used.
  SendMessageTimeoutW(HWND_BROADCAST, WM_DEVMODECHANGE, 0, lParam, SMTO_ABORTIFHUNG, kDevmodeChangeTimeoutMs, &result);
}

DWORD GetDriverSettings(std::optional<std::span<std::uint8_t>> output, std::optional<std::span<const std::uint8_t>> in,
                        HANDLE printer, PrinterName name, DWORD flags, bool takeCopiesAlways) {
  // Flags 0 is a size query, answered before any reading, merging or writing.
  if (flags == 0) return static_cast<DWORD>(kDriverSettingsRecordSize);
  try {
    return GetDriverSettingsOrThrow(output, in, printer, name, flags, takeCopiesAlways);
  } catch (const std::bad_alloc&) {
    return 0;
  }
}

}  // namespace zk::settings
