// Arbitrary device-mode bytes through what GetDriverSettings and
// DrvConvertDevMode do with a device mode: as the printer's stored one
// (copied by its claimed size, checked, loaded) and as a caller's (mismatch
// bits, merge, the copy handed back, the conversion's checks). Each buffer is
// allocated at exactly the input's size so that any read past it is caught.
//
// Input: one byte of choices, then the device mode. With the choice's top
// bit, the printer's own values come from the input instead: a length byte
// and the print processor's capabilities value, the printer's
// "Private DevMode" value (its 160 bytes, behind a usable stored device
// mode), then the job's device mode; the working record they make goes
// through the merge, the capability answers, the print processor's check
// and the job attributes.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "driver/graphics/core/print_processor.h"
#include "driver/settings/capabilities.h"
#include "driver/settings/conversion.h"
#include "driver/settings/defaults.h"
#include "driver/settings/devmode_codec.h"
#include "driver/settings/driver_settings.h"
#include "driver/settings/header_check.h"
#include "driver/settings/merge.h"
#include "driver/settings/model_tables.h"
#include "driver/settings/printer_info.h"
#include "driver/settings/proc_caps.h"
#include "driver/ui/job_attributes.h"

namespace {

using namespace zk::settings;

constexpr PrinterName kPrinter = std::u16string_view(u"\\\\SERVER\\Card Printer,LocalOnly");

// An exact-size copy on the heap: ASan sees a byte past its end.
struct ExactBytes {
  explicit ExactBytes(std::span<const std::uint8_t> from) : size(from.size()), bytes(new std::uint8_t[from.size()]) {
    if (size != 0) std::memcpy(bytes.get(), from.data(), size);
  }
  std::span<const std::uint8_t> View() const { return {bytes.get(), size}; }
  std::size_t size;
  std::unique_ptr<std::uint8_t[]> bytes;
};

std::optional<ProcCapsInfo> SomeProcCaps() {
  static const std::uint8_t caps[] = {1, 0, 0, 0, 0x0B, 0, 0, 0, 3, 0, 0, 0, 1, 0, 0, 0};
  return DecodePrintProcessorCaps(caps);
}

// The default value of a printer, built once.
const std::vector<std::uint8_t>& DefaultValue() {
  static const std::vector<std::uint8_t> value = [] {
    auto record = std::make_unique<DriverSettingsRecord>();
    BuildDefaultSettings(*record, std::nullopt);
    return EncodePrinterPrivateData(record->privateData);
  }();
  return value;
}

// GetDriverSettings' steps on a stored printer: read, merge, copy out.
std::vector<std::uint8_t> Settings(std::optional<std::span<const std::uint8_t>> stored,
                                   std::optional<std::span<const std::uint8_t>> in, DWORD flags, int versionCode,
                                   bool takeCopiesAlways) {
  auto record = std::make_unique<DriverSettingsRecord>();
  std::optional<std::span<const std::uint8_t>> storedDevmode;
  std::vector<std::uint8_t> copied(kPrivateDevmodeSize);
  if (stored && CopyInfoDevmode(copied, stored)) storedDevmode = copied;
  LoadStoredSettings(*record, storedDevmode, std::span<const std::uint8_t>(DefaultValue()), kPrinter, versionCode);
  if (WantsMerge(flags, in.has_value())) {
    ApplyCallerDevmode(*record, *in, kPrinter, versionCode, takeCopiesAlways, SomeProcCaps);
  }
  return SettingsOutput(*record, in, flags);
}

// The device mode a printer stores for itself: usable, so that its
// "Private DevMode" value is taken.
const std::vector<std::uint8_t>& StoredDevmode() {
  static const std::vector<std::uint8_t> bytes = [] {
    auto record = std::make_unique<DriverSettingsRecord>();
    BuildDefaultSettings(*record, kPrinter);
    record->devmode.signature = kDevmodeSignature;
    return EncodePrivateDevmode(record->devmode);
  }();
  return bytes;
}

// The printer's values from the input (see the top of this file).
void PrinterValues(std::uint8_t choice, std::span<const std::uint8_t> input, int versionCode) {
  const std::size_t capsSize = input.empty() ? 0 : input[0];
  if (input.size() < 1 + capsSize + kPrinterPrivateDataSize) return;
  const ExactBytes capsValue(input.subspan(1, capsSize));
  const ExactBytes printerValue(input.subspan(1 + capsSize, kPrinterPrivateDataSize));
  const ExactBytes job(input.subspan(1 + capsSize + kPrinterPrivateDataSize));
  const std::optional<ProcCapsInfo> caps = DecodePrintProcessorCaps(capsValue.View());
  const ProcCapsReader readCaps = [&] { return caps; };

  auto record = std::make_unique<DriverSettingsRecord>();
  if (!LoadStoredSettings(*record, std::span<const std::uint8_t>(StoredDevmode()), printerValue.View(), kPrinter,
                          versionCode)) {
    __builtin_trap();  // the value would not be decoded at all
  }
  if (job.size != 0) ApplyCallerDevmode(*record, job.View(), kPrinter, versionCode, (choice & 2) != 0, readCaps);
  if (SettingsOutput(*record, job.View(), DM_COPY | GDS_MERGE).size() > kDriverSettingsRecordSize) __builtin_trap();

  for (DWORD index = 0; index <= DC_MEDIATYPES + 1; ++index) DeviceCapability(*record, index);
  for (const WORD capability : {DC_PAPERNAMES, DC_MEDIAREADY}) {
    for (const std::optional<DWORD> chars : {std::optional<DWORD>(), std::optional<DWORD>(static_cast<DWORD>(kPaperNameChars * 3))}) {
      const CapabilityAnswer answer = SplDeviceCapability(*record, capability, chars);
      if (chars && answer.output.size() > *chars * sizeof(char16_t)) __builtin_trap();
    }
  }
  if (caps) zk::graphics::ProcessorFailsJob(*record, *caps);

  // The job attributes, written into the job's own bytes and a caller's
  // block of each level.
  std::vector<std::uint8_t> jobBytes(job.View().begin(), job.View().end());
  zk::ui::JobDevmode jobDevmode(job.size != 0 ? std::optional<std::span<std::uint8_t>>(jobBytes) : std::nullopt,
                                record->devmode.pub);
  ATTRIBUTE_INFO_4 block{};
  zk::ui::FillJobAttributes(block, *record, jobDevmode, readCaps, versionCode);
  const DWORD level = 1 + ((choice >> 2) & 3);
  const auto callerBlock = std::make_unique<std::uint8_t[]>(sizeof(ATTRIBUTE_INFO_4));
  zk::ui::StoreJobAttributes(block, jobDevmode, level, std::span(callerBlock.get(), sizeof(ATTRIBUTE_INFO_4)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t choice = data[0];
  if ((choice & 0x80) != 0) {
    PrinterValues(choice, std::span<const std::uint8_t>(data + 1, size - 1), (choice & 1) ? 104 : 207);
    return 0;
  }
  const ExactBytes devmode(std::span<const std::uint8_t>(data + 1, size - 1));
  const int versionCode = (choice & 1) ? 104 : 207;
  const bool takeCopiesAlways = (choice & 2) != 0;
  const DWORD flags = (choice & 4 ? DM_COPY : 0) | (choice & 8 ? DM_MODIFY : 0) | (choice & 16 ? GDS_MERGE : 0) |
                      (choice & 32 ? GDS_COPY_RECORD : 0);

  DevmodeMismatchBits(devmode.View(), kPrinter);
  CheckDevmodeForPrinter(devmode.View(), kPrinter);

  // As the printer's stored device mode, and as a caller's.
  Settings(devmode.View(), std::nullopt, DM_COPY, versionCode, false);
  const auto out = Settings(std::nullopt, devmode.View(), flags, versionCode, takeCopiesAlways);
  if (out.size() > kDriverSettingsRecordSize) __builtin_trap();

  // DrvConvertDevMode's checks around the same steps.
  const DWORD mode = (choice & 64) ? CDM_DRIVER_DEFAULT : CDM_CONVERT;
  std::vector<std::uint8_t> output(kPrivateDevmodeSize);
  std::optional<LONG> convertSize = static_cast<LONG>(kPrivateDevmodeSize);
  ConvertDevMode(mode, devmode.View(), std::span<std::uint8_t>(output), convertSize,
                 [&](DWORD f, std::optional<std::span<const std::uint8_t>> input, std::span<std::uint8_t> into) {
                   const auto bytes = Settings(std::nullopt, input, f, versionCode, false);
                   if (bytes.size() > into.size()) __builtin_trap();
                   std::memcpy(into.data(), bytes.data(), bytes.size());
                   return ConvertStepResult::kDone;
                 });
  return 0;
}
