/*
 * Reads and writes the fixed little-endian fields of the 648-byte port settings block in place,
 * and packs the block with a port name into the 792-byte Xcv record. Text fields are runs of
 * 16-bit units ended by a zero unit, and Text and SetText hold the rules that every named getter
 * and setter shares. Setters store straight into bytes_, so bytes no setter touches keep their
 * stored values.
 */
#include "portmon/monitor/port_property.h"

#include "platform/codec/little_endian.h"

#include <algorithm>

namespace zk::portmon {

std::optional<PortProperty> PortProperty::FromBytes(std::span<const std::uint8_t> bytes) {
  // Bytes past 648 are ignored, and a shorter span gives nothing rather than a partly filled
  // property.
  if (bytes.size() < kPortPropertySize) return std::nullopt;
  Bytes b{};
  std::copy_n(bytes.begin(), kPortPropertySize, b.begin());
  return PortProperty(b);
}

std::uint32_t PortProperty::PortTypeValue() const { return le::Load<std::uint32_t>(bytes_, kPortTypeOffset); }
void PortProperty::SetPortType(std::uint32_t type) { le::Store(std::span(bytes_), kPortTypeOffset, type); }

// Stops at the first zero unit. If none of the `units` slots holds a zero, the field counts as
// unterminated and nothing is returned, so a prefix filling all 16 units reads as none.
std::optional<std::u16string> PortProperty::Text(std::size_t offset, std::size_t units) const {
  std::u16string text;
  for (std::size_t i = 0; i < units; ++i) {
    const auto unit = le::Load<std::uint16_t>(bytes_, offset + 2 * i);
    if (unit == 0) return text;
    text.push_back(static_cast<char16_t>(unit));
  }
  return std::nullopt;
}

bool PortProperty::SetText(std::size_t offset, std::size_t units, std::u16string_view text) {
  // The terminator takes one slot, so a 16-unit field holds at most 15 characters. A 16-character
  // text is refused and leaves the bytes untouched.
  if (text.size() >= units) return false;
  // Every slot past the text is zeroed, which clears what is left of a longer earlier value.
  for (std::size_t i = 0; i < units; ++i) {
    le::Store(std::span(bytes_), offset + 2 * i, static_cast<std::uint16_t>(i < text.size() ? text[i] : 0));
  }
  return true;
}

std::optional<std::u16string> PortProperty::FilePrefix() const { return Text(kFilePrefixOffset, kFilePrefixUnits); }
std::optional<std::u16string> PortProperty::FileExtension() const {
  return Text(kFileExtensionOffset, kFileExtensionUnits);
}
std::optional<std::u16string> PortProperty::OutputFolder() const {
  return Text(kOutputFolderOffset, kOutputFolderUnits);
}
bool PortProperty::SetFilePrefix(std::u16string_view text) {
  return SetText(kFilePrefixOffset, kFilePrefixUnits, text);
}
bool PortProperty::SetFileExtension(std::u16string_view text) {
  return SetText(kFileExtensionOffset, kFileExtensionUnits, text);
}
bool PortProperty::SetOutputFolder(std::u16string_view text) {
  return SetText(kOutputFolderOffset, kOutputFolderUnits, text);
}

// Any nonzero value counts as allowed here.
bool PortProperty::FileOutputAllowed() const { return le::Load<std::uint32_t>(bytes_, kFileOutputAllowedOffset) != 0; }
void PortProperty::SetFileOutputAllowed(bool allowed) {
  le::Store(std::span(bytes_), kFileOutputAllowedOffset, std::uint32_t{allowed ? 1u : 0u});
}

void PortProperty::SetUsbAddress(std::uint8_t hostAdapter, std::uint8_t target) {
  bytes_[kUsbHostAdapterOffset] = hostAdapter;
  bytes_[kUsbTargetOffset] = target;
}

std::uint32_t PortProperty::Ipv4() const { return le::Load<std::uint32_t>(bytes_, kIpv4Offset); }
void PortProperty::SetIpv4(std::uint32_t address) { le::Store(std::span(bytes_), kIpv4Offset, address); }

// Only exactly 1 reads as on, unlike FileOutputAllowed, where any nonzero value does.
bool PortProperty::ThroughputReport() const { return le::Load<std::uint32_t>(bytes_, kThroughputReportOffset) == 1; }
void PortProperty::SetThroughputReport(bool on) {
  le::Store(std::span(bytes_), kThroughputReportOffset, std::uint32_t{on ? 1u : 0u});
}

void PortProperty::SetCreationValues() {
  // An empty text zeroes the whole field, terminator included.
  SetText(kCreationTextOffset, kCreationTextUnits, u"");
  SetText(kCreationNoteOffset, kCreationNoteUnits, u"");
  le::Store(std::span(bytes_), kCreationValueOffset, kCreationValue);
  le::Store(std::span(bytes_), kCreationLimitOffset, kCreationLimit);
  le::Store(std::span(bytes_), kCreationFlagOffset, std::uint16_t{0});
}

std::uint8_t PortProperty::ScsiId() const {
  // The host adapter goes in the high nibble, and its upper bits drop in the 8-bit cast; the
  // target keeps only its low 4 bits. Adapter 2 with target 5 gives 0x25.
  return static_cast<std::uint8_t>((UsbHostAdapter() << 4) | (UsbTarget() & 0x0F));
}

std::array<std::uint8_t, 4> PortProperty::IpValue() const {
  // Copied in stored order without reordering: an address stored as 0xC0A8010A yields 0A 01 A8 C0.
  return {bytes_[kIpv4Offset], bytes_[kIpv4Offset + 1], bytes_[kIpv4Offset + 2], bytes_[kIpv4Offset + 3]};
}

std::optional<XcvPortConfig> DecodeXcvPortConfig(std::span<const std::uint8_t> input) {
  if (input.size() < kXcvPortConfigSize) return std::nullopt;
  XcvPortConfig config;
  bool terminated = false;
  // The name takes the first 64 units (128 bytes), and a name with no zero in them is rejected.
  for (std::size_t i = 0; i < kXcvPortNameUnits; ++i) {
    const auto unit = le::Load<std::uint16_t>(input, 2 * i);
    if (unit == 0) {
      terminated = true;
      break;
    }
    config.portName.push_back(static_cast<char16_t>(unit));
  }
  if (!terminated) return std::nullopt;
  // The size check above ensures that the 648-byte slice at 144 exists, so FromBytes cannot come
  // back empty here.
  config.property = *PortProperty::FromBytes(input.subspan(kXcvConfigPropertyOffset, kPortPropertySize));
  return config;
}

std::optional<std::array<std::uint8_t, kXcvPortConfigSize>> EncodeXcvPortConfig(const XcvPortConfig& config) {
  // A name of at most 63 units leaves room for the terminator, which the zero-filled out array
  // supplies.
  if (config.portName.size() >= kXcvPortNameUnits) return std::nullopt;
  std::array<std::uint8_t, kXcvPortConfigSize> out{};
  for (std::size_t i = 0; i < config.portName.size(); ++i) {
    le::Store(std::span(out), 2 * i, static_cast<std::uint16_t>(config.portName[i]));
  }
  // Version, magic and size fill 128-139 and are always written fresh; 140-143 stay zero.
  le::Store(std::span(out), kXcvConfigVersionOffset, kXcvConfigVersion);
  le::Store(std::span(out), kXcvConfigMagicOffset, kPortRecordMagic);
  le::Store(std::span(out), kXcvConfigSizeOffset, static_cast<std::uint32_t>(kXcvPortConfigSize));
  std::copy(config.property.bytes().begin(), config.property.bytes().end(),
            out.begin() + static_cast<std::ptrdiff_t>(kXcvConfigPropertyOffset));
  return out;
}

}  // namespace zk::portmon
