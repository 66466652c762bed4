// PortProperty, a port's 648 settings bytes (the registry value "Property"
// and the tail of XcvPortConfig), and XcvPortConfig, the 792-byte record of
// the Xcv commands "AddPort", "ConfigPort" and "GetConfigInfo". Both are
// little-endian; the property keeps every byte as stored, reserved ones too.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace zk::portmon {

inline constexpr std::size_t kPortPropertySize = 648;
inline constexpr std::uint32_t kPortRecordMagic = 0x04F14030;

enum class PortType : std::uint32_t { kNull = 0, kFile = 1, kPrinter = 3 };

class PortProperty {
 public:
  static constexpr std::size_t kPortTypeOffset = 0;
  static constexpr std::size_t kFilePrefixOffset = 8;
  static constexpr std::size_t kFilePrefixUnits = 16;
  static constexpr std::size_t kFileExtensionOffset = 40;
  static constexpr std::size_t kFileExtensionUnits = 16;
  static constexpr std::size_t kOutputFolderOffset = 72;
  static constexpr std::size_t kOutputFolderUnits = 214;
  static constexpr std::size_t kFileOutputAllowedOffset = 500;
  static constexpr std::size_t kUsbHostAdapterOffset = 504;
  static constexpr std::size_t kUsbTargetOffset = 505;
  static constexpr std::size_t kIpv4Offset = 532;
  static constexpr std::size_t kThroughputReportOffset = 640;
  // Written by the port user interface when it creates a port; the monitors
  // carry them without reading them.
  static constexpr std::size_t kCreationTextOffset = 538;
  static constexpr std::size_t kCreationTextUnits = 12;
  static constexpr std::size_t kCreationNoteOffset = 562;
  static constexpr std::size_t kCreationNoteUnits = 25;
  static constexpr std::size_t kCreationValueOffset = 612;
  static constexpr std::size_t kCreationLimitOffset = 616;
  static constexpr std::size_t kCreationFlagOffset = 632;  // 16-bit
  static constexpr std::uint32_t kCreationValue = 5000;
  static constexpr std::uint32_t kCreationLimit = 24;
  static_assert(kOutputFolderOffset + 2 * kOutputFolderUnits <= kFileOutputAllowedOffset);

  using Bytes = std::array<std::uint8_t, kPortPropertySize>;

  PortProperty() = default;
  explicit PortProperty(const Bytes& bytes) : bytes_(bytes) {}
  // The first 648 bytes of `bytes`; none when fewer came.
  static std::optional<PortProperty> FromBytes(std::span<const std::uint8_t> bytes);

  const Bytes& bytes() const { return bytes_; }

  std::uint32_t PortTypeValue() const;
  void SetPortType(std::uint32_t type);
  // The text fields up to their terminator; none for a field that has none.
  std::optional<std::u16string> FilePrefix() const;
  std::optional<std::u16string> FileExtension() const;
  std::optional<std::u16string> OutputFolder() const;
  // False when the text does not fit with its terminator.
  bool SetFilePrefix(std::u16string_view text);
  bool SetFileExtension(std::u16string_view text);
  bool SetOutputFolder(std::u16string_view text);
  bool FileOutputAllowed() const;
  void SetFileOutputAllowed(bool allowed);
  std::uint8_t UsbHostAdapter() const { return bytes_[kUsbHostAdapterOffset]; }
  std::uint8_t UsbTarget() const { return bytes_[kUsbTargetOffset]; }
  void SetUsbAddress(std::uint8_t hostAdapter, std::uint8_t target);
  // First octet in the most significant byte.
  std::uint32_t Ipv4() const;
  void SetIpv4(std::uint32_t address);
  bool ThroughputReport() const;
  void SetThroughputReport(bool on);
  // The values a port user interface writes when it creates a port: the two
  // texts empty, 5000, 24 and the 16-bit flag 0.
  void SetCreationValues();

  // The registry values beside "Property": "ScsiId" (host adapter << 4 |
  // target) and "IP" (the four bytes of the address as stored).
  std::uint8_t ScsiId() const;
  std::array<std::uint8_t, 4> IpValue() const;

  friend bool operator==(const PortProperty&, const PortProperty&) = default;

 private:
  std::optional<std::u16string> Text(std::size_t offset, std::size_t units) const;
  bool SetText(std::size_t offset, std::size_t units, std::u16string_view text);

  Bytes bytes_{};
};

// XcvPortConfig.
inline constexpr std::size_t kXcvPortConfigSize = 792;
inline constexpr std::size_t kXcvPortNameUnits = 64;
inline constexpr std::size_t kXcvConfigVersionOffset = 128;
inline constexpr std::size_t kXcvConfigMagicOffset = 132;
inline constexpr std::size_t kXcvConfigSizeOffset = 136;
inline constexpr std::size_t kXcvConfigPropertyOffset = 144;
inline constexpr std::uint32_t kXcvConfigVersion = 1;
static_assert(kXcvConfigPropertyOffset + kPortPropertySize == kXcvPortConfigSize);

struct XcvPortConfig {
  std::u16string portName;  // at most 63 units
  PortProperty property;
};

// The record at the start of `input`: none when fewer than 792 bytes came or
// the name is not terminated within its field. Offsets 128-143 are not read.
std::optional<XcvPortConfig> DecodeXcvPortConfig(std::span<const std::uint8_t> input);
// Name, 1, the magic, 792, the property; none for a name of 64 units or more.
std::optional<std::array<std::uint8_t, kXcvPortConfigSize>> EncodeXcvPortConfig(const XcvPortConfig& config);

}  // namespace zk::portmon
