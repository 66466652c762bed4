// Helpers shared by the settings-core tests.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "driver/settings/defaults.h"
#include "driver/settings/devmode_codec.h"
#include "driver/settings/devmode_layout.h"
#include "driver/settings/le_fields.h"

namespace zk::settings::test {

// Records are 23 KB; tests keep them on the heap as the driver does.
inline std::unique_ptr<DriverSettingsRecord> DefaultRecord(PrinterName name = std::nullopt) {
  // The record is allocated before BuildDefaultSettings fills it in place. A missing name is
  // passed straight through as nullopt.
  auto record = std::make_unique<DriverSettingsRecord>();
  BuildDefaultSettings(*record, name);
  return record;
}

// A complete device mode of this driver, as an application would hand it back.
inline std::vector<std::uint8_t> OwnDevmodeBytes(const DriverSettingsRecord& record) {
  // Whatever signature the record's device mode holds, it is overwritten with kDevmodeSignature
  // after encoding, so these bytes always carry this driver's signature.
  auto bytes = EncodePrivateDevmode(record.devmode);
  le::Store<DWORD>(bytes, block::kSignature, kDevmodeSignature);
  return bytes;
}

// The Put and Get helpers pass straight through to le::Store and le::Load with a fixed integer
// type, so call sites need not spell the template argument.
inline void PutU16(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint16_t v) {
  le::Store<std::uint16_t>(bytes, offset, v);
}
inline void PutI16(std::vector<std::uint8_t>& bytes, std::size_t offset, std::int16_t v) {
  le::Store<std::int16_t>(bytes, offset, v);
}
inline void PutU32(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint32_t v) {
  le::Store<std::uint32_t>(bytes, offset, v);
}
inline std::uint32_t GetU32(std::span<const std::uint8_t> bytes, std::size_t offset) {
  return le::Load<std::uint32_t>(bytes, offset);
}
inline std::uint16_t GetU16(std::span<const std::uint8_t> bytes, std::size_t offset) {
  return le::Load<std::uint16_t>(bytes, offset);
}

// A foreign application's device mode: dmSize public bytes, then `extra` private bytes.
inline std::vector<std::uint8_t> ForeignDevmode(std::uint16_t dmSize, std::uint16_t extra, std::uint32_t fields) {
  // The buffer is zero-filled and widened to size_t before sizing. For example, dmSize 220 with
  // extra 16 gives 236 bytes. Only spec version, size, driver extra and fields are set, so every
  // other public field reads 0.
  std::vector<std::uint8_t> bytes(std::size_t{dmSize} + extra, 0);
  PutU16(bytes, dm::kSpecVersion, 0x0401);
  PutU16(bytes, dm::kSize, dmSize);
  PutU16(bytes, dm::kDriverExtra, extra);
  PutU32(bytes, dm::kFields, fields);
  return bytes;
}

inline void PutText(std::vector<std::uint8_t>& bytes, std::size_t offset, std::u16string_view text) {
  // Each UTF-16 code unit is stored as two bytes at offset + 2*i. No terminator is written, so the
  // text ends only where the zero-filled buffer or a later store ends it.
  for (std::size_t i = 0; i < text.size(); ++i) PutU16(bytes, offset + 2 * i, static_cast<std::uint16_t>(text[i]));
}

inline std::u16string TextAt(std::span<const std::uint8_t> bytes, std::size_t offset, std::size_t maxChars) {
  std::u16string text;
  // Reading stops at the first zero unit or after maxChars units. A field that fills all maxChars
  // with no terminator therefore comes back maxChars long.
  for (std::size_t i = 0; i < maxChars; ++i) {
    const auto c = static_cast<char16_t>(GetU16(bytes, offset + 2 * i));
    if (c == u'\0') break;
    text.push_back(c);
  }
  return text;
}

}  // namespace zk::settings::test

#include "driver/settings/driver_settings.h"
#include "driver/settings/merge.h"

namespace zk::settings::test {

// What the spooler keeps for one printer.
struct StoredPrinter {
  // Both parts are optional, so a stored printer can have a device mode, a value, both or neither.
  // View keeps an absent part absent.
  std::optional<std::vector<std::uint8_t>> devmode;
  std::optional<std::vector<std::uint8_t>> value;

  static StoredPrinter From(const DriverSettingsRecord& record) {
    // The encoded record is split in two. The first kPrivateDevmodeSize bytes become the stored
    // device mode, and all remaining bytes become the value.
    const auto bytes = EncodeDriverSettingsRecord(record);
    return {std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + kPrivateDevmodeSize),
            std::vector<std::uint8_t>(bytes.begin() + kPrivateDevmodeSize, bytes.end())};
  }
};

inline std::optional<std::span<const std::uint8_t>> View(const std::optional<std::vector<std::uint8_t>>& bytes) {
  // Absent data stays nullopt rather than becoming an empty span, so callers can tell no data from
  // zero-length data.
  if (!bytes) return std::nullopt;
  return std::span<const std::uint8_t>(*bytes);
}

// GetDriverSettings as the spooler-facing layer will run it, on a stored
// printer: read, merge, copy out. Answers the bytes the output receives.
inline std::vector<std::uint8_t> RunGetDriverSettings(const StoredPrinter& printer, PrinterName name,
                                                      const std::optional<std::vector<std::uint8_t>>& in, DWORD flags,
                                                      int versionCode, bool takeCopiesAlways = false,
                                                      const ProcCapsReader& readProcCaps = {}) {
  auto record = std::make_unique<DriverSettingsRecord>();
  // The order matters: the record is first built from the stored bytes, then the caller's device
  // mode is merged, and only then is the output produced from the result.
  LoadStoredSettings(*record, View(printer.devmode), View(printer.value), name, versionCode);
  if (WantsMerge(flags, in.has_value())) {
    // The merge runs only when WantsMerge accepts the flags and the presence of input.
    // takeCopiesAlways and readProcCaps are passed through unchanged.
    ApplyCallerDevmode(*record, *in, name, versionCode, takeCopiesAlways, readProcCaps);
  }
  // SettingsOutput gets both the finished record and the caller's original input, through View.
  return SettingsOutput(*record, View(in), flags);
}

inline std::unique_ptr<DriverSettingsRecord> DecodeRecord(std::span<const std::uint8_t> bytes) {
  auto record = std::make_unique<DriverSettingsRecord>();
  // A fixed-extent span of kDriverSettingsRecordSize is taken from bytes.data(). The size of bytes
  // is not checked here, so callers must pass at least that many bytes.
  DecodeDriverSettingsRecord(std::span<const std::uint8_t, kDriverSettingsRecordSize>(bytes.data(), kDriverSettingsRecordSize),
                             *record);
  return record;
}

inline std::unique_ptr<PrivateDevmode> DecodeDevmode(std::span<const std::uint8_t> bytes) {
  auto devmode = std::make_unique<PrivateDevmode>();
  // As with DecodeRecord, exactly kPrivateDevmodeSize bytes are taken from the front of bytes
  // without a size check.
  DecodePrivateDevmode(std::span<const std::uint8_t, kPrivateDevmodeSize>(bytes.data(), kPrivateDevmodeSize), *devmode);
  return devmode;
}

}  // namespace zk::settings::test
