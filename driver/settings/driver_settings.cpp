/*
 * Loads the driver's settings record from a stored device mode and a stored per-printer value,
 * falling back to built defaults, and produces the bytes returned for a device-mode request.
 * LoadStoredSettings decodes the stored bytes only when both are present and pass the size and
 * header checks. Otherwise it builds defaults and returns false. SettingsOutput chooses among the
 * whole record, the device mode alone, nothing, or a copy of a caller's short device mode,
 * according to the flags and the input.
 */
#include "driver/settings/driver_settings.h"

#include <algorithm>

#include "driver/settings/defaults.h"
#include "driver/settings/devmode_codec.h"
#include "driver/settings/header_check.h"
#include "driver/settings/le_fields.h"
#include "driver/settings/windows_version.h"

namespace zk::settings {

namespace {

bool StoredDevmodeUsable(std::span<const std::uint8_t> devmode, PrinterName printerName, int versionCode) {
  // Longer stored data is accepted. Only the first 23284 bytes are checked and later decoded.
  if (devmode.size() < kPrivateDevmodeSize) return false;  // cannot hold this driver's record
  const auto record = devmode.first(kPrivateDevmodeSize);
  // When IsBeforeVista holds, CheckDevmodeForPrinter is used and also gets the printer name.
  // Otherwise CheckDevmodeHeader sees only the bytes.
  return IsBeforeVista(versionCode) ? CheckDevmodeForPrinter(record, printerName) : CheckDevmodeHeader(record);
}

// An input shorter than the public part goes back as given.
std::vector<std::uint8_t> ShortInputCopy(const CallerDevmode& in) {
  const auto bytes = in.Bytes();
  const std::size_t size = in.Size();
  const std::size_t publicBytes = std::min(size, bytes.size());
  // For example, with 100 input bytes, Size 96 and DriverExtra 10, publicBytes is 96, available is
  // 4 and privateBytes is 4. The output is 100 bytes with driverExtra 4.
  const std::size_t available = bytes.size() > size ? bytes.size() - size : 0;
  const std::size_t privateBytes = std::min({std::size_t{in.DriverExtra()}, kPrivatePartSize, available});

  // The output is at least 72 bytes, so the header words written below always fit. With 40 input
  // bytes and Size 64, bytes 40 to 71 stay zero before the header words are stored.
  std::vector<std::uint8_t> out(std::max(publicBytes + privateBytes, dm::kHeaderEnd), 0);
  std::copy_n(bytes.begin(), publicBytes, out.begin());
  std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(publicBytes), privateBytes,
              out.begin() + static_cast<std::ptrdiff_t>(publicBytes));
  le::Store<WORD>(out, dm::kSpecVersion, in.SpecVersion());
  le::Store<WORD>(out, dm::kSize, in.Size());
  // The stored driverExtra counts the private bytes actually copied, not the caller's claimed
  // value.
  le::Store<WORD>(out, dm::kDriverExtra, static_cast<WORD>(privateBytes));
  return out;
}

}  // namespace

bool LoadStoredSettings(DriverSettingsRecord& record, std::optional<std::span<const std::uint8_t>> storedDevmode,
                        std::optional<std::span<const std::uint8_t>> storedValue, PrinterName printerName,
                        int versionCode) {
  // Both stored items are required, and the value must be exactly 160 bytes. The size check inside
  // StoredDevmodeUsable is what lets the fixed-size first below take 23284 bytes.
  if (storedDevmode && StoredDevmodeUsable(*storedDevmode, printerName, versionCode) && storedValue &&
      storedValue->size() == kPrinterPrivateDataSize) {
    DecodePrivateDevmode(storedDevmode->first<kPrivateDevmodeSize>(), record.devmode);
    DecodePrinterPrivateData(storedValue->first<kPrinterPrivateDataSize>(), record.privateData);
    return true;
  }
  BuildDefaultSettings(record, printerName);
  // The signature is set after the defaults are built, so the default record always carries
  // kDevmodeSignature.
  record.devmode.signature = kDevmodeSignature;
  return false;
}

std::vector<std::uint8_t> SettingsOutput(const DriverSettingsRecord& record,
                                         std::optional<std::span<const std::uint8_t>> in, DWORD flags) {
  // The whole record overwrites whatever DM_COPY put into the output.
  if (flags & GDS_COPY_RECORD) return EncodeDriverSettingsRecord(record);
  // Without DM_COPY the caller gets an empty vector.
  if (!(flags & DM_COPY)) return {};
  if (WantsMerge(flags, in.has_value())) {
    const CallerDevmode caller(*in);
    // A caller whose header gives fewer than 220 public bytes gets its own bytes back, trimmed by
    // ShortInputCopy, instead of this driver's record.
    if (caller.HasHeader() && caller.Size() < kPublicDevmodeSize) return ShortInputCopy(caller);
  }
  // Every other case returns the 23284-byte device mode, without the per-printer value.
  return EncodePrivateDevmode(record.devmode);
}

}  // namespace zk::settings
