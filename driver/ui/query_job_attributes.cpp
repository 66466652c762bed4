// DrvQueryJobAttributes.
#include <array>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <vector>

#include "driver/settings/devmode_codec.h"
#include "driver/settings/driver_settings.h"
#include "driver/settings/printer_info.h"
#include "driver/settings/printer_query.h"
#include "driver/settings/printer_settings.h"
#include "driver/settings/windows_version.h"
#include "driver/ui/job_attributes.h"
#include "driver/ui/ui_exports.h"
#include "platform/text/fixed_field.h"
#include "platform/win32/errors.h"
#include "platform/win32/last_error.h"

namespace zk::ui {

namespace {

using namespace zk::settings;

// The printer's name as the query reads it.
constexpr std::size_t kJobPrinterNameChars = 32;

// Reads the printer's name, gets its driver settings merged with the caller's devmode, fills a
// local attribute block from them and writes that block back to the caller's buffer, which is
// `blockSize` bytes long.
BOOL Query(HANDLE printer, DEVMODEW* devmode, DWORD level, BYTE* attributeInfo) {
  const std::size_t blockSize = AttributeInfoSize(level);
  // A size of zero from AttributeInfoSize means the level is not one this query answers.
  if (blockSize == 0 || attributeInfo == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::array<char16_t, kJobPrinterNameChars> nameBuffer{};
  const std::span<std::uint8_t> nameBytes(reinterpret_cast<std::uint8_t*>(nameBuffer.data()), sizeof(nameBuffer));
  if (!QueryPrinterInfo(printer, std::nullopt, nameBytes, kPrinterInfoPrinterName)) return FALSE;
  const PrinterName name = text::FieldText(nameBuffer);

  std::vector<std::uint8_t> work(kDriverSettingsRecordSize);
  const auto record = std::make_unique<DriverSettingsRecord>();
  const auto input = CallerDevmodeBytes(devmode);
  // GDS_MERGE together with the caller's bytes, when there are any, makes the record reflect the
  // caller's devmode; a result of zero means no settings could be read.
  if (GetDriverSettings(std::span<std::uint8_t>(work), input, printer, name, GDS_COPY_RECORD | GDS_MERGE, false) ==
      0) {
    return FALSE;
  }
  DecodeDriverSettingsRecord(std::span<const std::uint8_t, kDriverSettingsRecordSize>(work), *record);

  std::optional<std::span<std::uint8_t>> jobBytes;
  // Present only when CallerDevmodeBytes accepted the caller's devmode; it then views the caller's
  // own memory, sized as that function measured it.
  if (input) jobBytes = std::span<std::uint8_t>(reinterpret_cast<std::uint8_t*>(devmode), input->size());
  JobDevmode job(jobBytes, record->devmode.pub);
  const std::span<std::uint8_t> callerBlock(attributeInfo, blockSize);
  ATTRIBUTE_INFO_4 block{};
  // The local block starts from the caller's bytes rather than from zeros, and only the first
  // `blockSize` bytes are copied.
  std::memcpy(&block, callerBlock.data(), blockSize);
  // FillJobAttributes receives a way to read the print-processor capabilities rather than the
  // capabilities themselves; the lambda yields nullopt when the registry value cannot be read.
  const auto readCaps = [&]() -> std::optional<ProcCapsInfo> {
    ProcCapsInfo caps;
    if (!ReadPrintProcCaps(printer, name, kPrintProcCapsValueName, caps)) return std::nullopt;
    return caps;
  };
  const bool filled = FillJobAttributes(block, *record, job, readCaps, CurrentWindowsVersionCode());
  // The block is stored back even when filling failed, and the result still reports that failure.
  StoreJobAttributes(block, job, level, callerBlock);
  return filled ? TRUE : FALSE;
}

}  // namespace

}  // namespace zk::ui

// Export wrapper: an allocation failure sets ERROR_NOT_ENOUGH_MEMORY, while any other exception
// returns FALSE without touching the last error.
BOOL DrvQueryJobAttributes(HANDLE printer, DEVMODEW* devmode, DWORD level, BYTE* attributeInfo) {
  try {
    return zk::ui::Query(printer, devmode, level, attributeInfo);
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  } catch (...) {  // nothing may leave an export
    return FALSE;
  }
}
