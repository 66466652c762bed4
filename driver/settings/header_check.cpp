/*
 * Reads a caller's device mode through bounds-checked accessors and compares its header words, its
 * trailing signature and its device name with this driver's constants, turning each difference
 * into a DevmodeMismatchBit. DevmodeMismatchBits is the single test. CheckDevmodeHeader and
 * CheckDevmodeForPrinter reduce it to yes or no, the first passing no printer name.
 */
#include "driver/settings/header_check.h"

#include <algorithm>

#include "driver/settings/le_fields.h"

namespace zk::settings {

namespace {

// When the bytes stop short of the header end, all five of these bits are set together, because
// none of the words can be read.
constexpr DWORD kHeaderBits = DevmodeMismatchBit::kSpecVersion | DevmodeMismatchBit::kDriverVersion |
                              DevmodeMismatchBit::kSize | DevmodeMismatchBit::kDriverExtra |
                              DevmodeMismatchBit::kSignature;

// The signature is one DWORD, the last four bytes of the private part.
constexpr std::size_t kSignatureSize = sizeof(DWORD);

}  // namespace

CallerDevmode::CallerDevmode(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

WORD CallerDevmode::SpecVersion() const { return HasHeader() ? le::Load<WORD>(bytes_, dm::kSpecVersion) : 0; }
WORD CallerDevmode::DriverVersion() const { return HasHeader() ? le::Load<WORD>(bytes_, dm::kDriverVersion) : 0; }
WORD CallerDevmode::Size() const { return HasHeader() ? le::Load<WORD>(bytes_, dm::kSize) : 0; }
WORD CallerDevmode::DriverExtra() const { return HasHeader() ? le::Load<WORD>(bytes_, dm::kDriverExtra) : 0; }

// Public fields end at dmSize or at the bytes, whichever comes first: dmSize 220 over 100 bytes
// gives 100, and dmSize 156 over 300 bytes gives 156.
std::size_t CallerDevmode::PublicEnd() const { return std::min<std::size_t>(Size(), bytes_.size()); }

DWORD CallerDevmode::Fields() const { return Dword(dm::kFields).value_or(0); }

std::optional<SHORT> CallerDevmode::Short(std::size_t offset) const {
  // A SHORT at offset 154 fits a PublicEnd of 156 (156 <= 156), but one at 155 does not and reads
  // as absent.
  if (offset + sizeof(SHORT) > PublicEnd()) return std::nullopt;
  return le::Load<SHORT>(bytes_, offset);
}

std::optional<DWORD> CallerDevmode::Dword(std::size_t offset) const {
  if (offset + sizeof(DWORD) > PublicEnd()) return std::nullopt;
  return le::Load<DWORD>(bytes_, offset);
}

std::u16string CallerDevmode::DeviceName() const {
  // The name stops at its first NUL or at this character limit, so an unterminated name yields
  // every character up to the limit.
  const std::size_t chars = std::min(dm::kNameChars, bytes_.size() / sizeof(char16_t));
  std::u16string name;
  for (std::size_t i = 0; i < chars; ++i) {
    const auto c = le::Load<char16_t>(bytes_, dm::kDeviceName + i * sizeof(char16_t));
    if (c == u'\0') break;
    name.push_back(c);
  }
  return name;
}

DWORD DevmodeMismatchBits(std::span<const std::uint8_t> devmode, PrinterName printerName) {
  const CallerDevmode in(devmode);
  DWORD bits = 0;
  if (!in.HasHeader()) {
    bits = kHeaderBits;
  } else {
    // Each header word is tested on its own, so several bits can be set at once.
    if (in.SpecVersion() != kDevmodeSpecVersion) bits |= DevmodeMismatchBit::kSpecVersion;
    if (in.DriverVersion() != kDriverVersion) bits |= DevmodeMismatchBit::kDriverVersion;
    if (in.Size() != kPublicDevmodeSize) bits |= DevmodeMismatchBit::kSize;
    if (in.DriverExtra() != kPrivatePartSize) bits |= DevmodeMismatchBit::kDriverExtra;
    // The signature is the last word the record claims; a claim beyond the
    // bytes cannot be checked and counts as a mismatch.
    const std::size_t end = std::size_t{in.Size()} + in.DriverExtra();
    // The tests run in this order so that end - kSignatureSize cannot underflow and the signature
    // is loaded only when it lies inside the bytes.
    if (in.DriverExtra() < kSignatureSize || end > devmode.size() ||
        le::Load<DWORD>(devmode, end - kSignatureSize) != kDevmodeSignature) {
      bits |= DevmodeMismatchBit::kSignature;
    }
  }
  // The name test runs even when the header is missing.
  if (!DeviceNameMatches(printerName, in.DeviceName())) bits |= DevmodeMismatchBit::kDeviceName;
  return bits;
}

bool CheckDevmodeHeader(std::span<const std::uint8_t> devmode) {
  return DevmodeMismatchBits(devmode, std::nullopt) == 0;
}

bool CheckDevmodeForPrinter(std::span<const std::uint8_t> devmode, PrinterName printerName) {
  return DevmodeMismatchBits(devmode, printerName) == 0;
}

}  // namespace zk::settings
