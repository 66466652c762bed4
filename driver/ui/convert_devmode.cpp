// DrvConvertDevMode.
#include <new>
#include <optional>
#include <span>

#include "driver/settings/conversion.h"
#include "driver/settings/printer_access.h"
#include "driver/settings/printer_settings.h"
#include "driver/ui/ui_exports.h"
#include "platform/win32/errors.h"
#include "platform/win32/last_error.h"

namespace zk::ui {

namespace {

using namespace zk::settings;

BOOL ConvertOrThrow(WCHAR* printerName, DEVMODEW* input, DEVMODEW* output, LONG* size, DWORD mode) {
  // The converter gets the caller's size as an optional copy, so it can tell a missing size from a
  // zero one; its answer is written back afterwards.
  const PrinterName name = PrinterNameArg(printerName);
  std::optional<LONG> sizeArg;
  if (size != nullptr) sizeArg = *size;
  // The output is as large as the caller says; a negative size holds nothing.
  std::optional<std::span<std::uint8_t>> out;
  if (output != nullptr) {
    // With no size, or a size of zero or below, the output span is empty even though the pointer
    // is kept.
    const std::size_t bytes = size != nullptr && *size > 0 ? static_cast<std::size_t>(*size) : 0;
    out = std::span<std::uint8_t>(reinterpret_cast<std::uint8_t*>(output), bytes);
  }
  // Each step opens the printer by name and closes it again whatever GetDriverSettings returns, so
  // no handle outlives a step.
  const ConvertSettingsStep step = [&](DWORD flags, std::optional<std::span<const std::uint8_t>> in,
                                       std::span<std::uint8_t> into) {
    HANDLE printer = nullptr;
    if (!OpenPrinterByName(name, kOpenWithoutDefaults, printer)) return ConvertStepResult::kOpenFailed;
    const DWORD done = GetDriverSettings(into, in, printer, name, flags, false);
    ClosePrinterHandle(printer);
    return done != 0 ? ConvertStepResult::kDone : ConvertStepResult::kSettingsFailed;
  };
  const ConvertOutcome outcome = ConvertDevMode(mode, CallerDevmodeBytes(input), out, sizeArg, step);
  // The caller's size is written back only when the converter left a value there.
  if (size != nullptr && sizeArg) *size = *sizeArg;
  // The error is set only when the outcome names one, so the thread's last error is otherwise left
  // as it was.
  if (outcome.lastError) SetLastError(*outcome.lastError);
  return outcome.result;
}

}  // namespace

}  // namespace zk::ui

BOOL DrvConvertDevMode(WCHAR* printerName, DEVMODEW* input, DEVMODEW* output, LONG* size, DWORD mode) {
  try {
    return zk::ui::ConvertOrThrow(printerName, input, output, size, mode);
  } catch (...) {  // nothing may leave an export
    // As a failed GetDriverSettings: no size, FALSE.
    if (size != nullptr) *size = 0;
    return FALSE;
  }
}
