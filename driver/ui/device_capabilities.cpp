// DrvDeviceCapabilities and DrvSplDeviceCaps.
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <vector>

#include "driver/settings/capabilities.h"
#include "driver/settings/devmode_codec.h"
#include "driver/settings/driver_settings.h"
#include "driver/settings/printer_settings.h"
#include "driver/ui/ui_exports.h"

namespace zk::ui {

namespace {

using namespace zk::settings;

// The working record both queries answer from: the printer's settings with
// the caller's device mode merged. None when it cannot be built.
std::unique_ptr<DriverSettingsRecord> WorkingRecord(HANDLE printer, WCHAR* name, DEVMODEW* devmode) {
  // A buffer the size of a whole record is filled from the printer's settings with the caller's
  // device mode merged. A failure gives no record, which both exports report as GDI_ERROR.
  std::vector<std::uint8_t> bytes(kDriverSettingsRecordSize);
  if (GetDriverSettings(std::span<std::uint8_t>(bytes), CallerDevmodeBytes(devmode), printer, PrinterNameArg(name),
                        GDS_COPY_RECORD | DM_MODIFY, false) == 0) {
    return nullptr;
  }
  auto record = std::make_unique<DriverSettingsRecord>();
  // The record is decoded from the fixed-size bytes into a heap record that the capability queries
  // then read.
  DecodeDriverSettingsRecord(std::span<const std::uint8_t, kDriverSettingsRecordSize>(bytes), *record);
  return record;
}

DWORD Answer(const CapabilityAnswer& answer, void* output) {
  // Bytes are copied only when the caller gave a buffer and the answer has some; the value is
  // returned either way.
  if (output != nullptr && !answer.output.empty()) std::memcpy(output, answer.output.data(), answer.output.size());
  return answer.value;
}

}  // namespace

}  // namespace zk::ui

// The capability is answered from the working record, never directly from the printer.
DWORD DrvDeviceCapabilities(HANDLE printer, WCHAR* deviceName, WORD capability, void* output, DEVMODEW* devmode) {
  try {
    const auto record = zk::ui::WorkingRecord(printer, deviceName, devmode);
    if (!record) return zk::settings::GDI_ERROR;
    return zk::ui::Answer(zk::settings::DeviceCapability(*record, capability), output);
  } catch (...) {  // nothing may leave an export
    return zk::settings::GDI_ERROR;
  }
}

DWORD DrvSplDeviceCaps(HANDLE printer, WCHAR* printerName, WORD capability, void* output, DWORD outputChars,
                       DEVMODEW* devmode) {
  try {
    const auto record = zk::ui::WorkingRecord(printer, printerName, devmode);
    if (!record) return zk::settings::GDI_ERROR;
    std::optional<DWORD> chars;
    // A character count is passed on only with a buffer, so a null output reaches the query with
    // no count at all.
    if (output != nullptr) chars = outputChars;
    return zk::ui::Answer(zk::settings::SplDeviceCapability(*record, capability, chars), output);
  } catch (...) {  // nothing may leave an export
    return zk::settings::GDI_ERROR;
  }
}
