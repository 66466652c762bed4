/*
 * Checks a material buffer's data against the form that buffer id takes: text ending in its zero
 * byte within a size limit for the key and the password, or a length-prefixed PEM for the
 * certificates and the private key. Ids outside these five pass unchecked.
 */
#include "emulator/ipsec_material.h"

#include <string_view>

#include "printeraccess/common/mode_pages.h"

namespace zk::emu {
namespace {

constexpr std::size_t kLengthPrefix = 2;
constexpr std::string_view kPemStart = "-----BEGIN ";

bool TextWithZero(std::span<const std::uint8_t> data, std::size_t limit) {
  return !data.empty() && data.size() <= limit && data.back() == 0;
}

bool PemWithLength(std::span<const std::uint8_t> data) {
  if (data.size() < kLengthPrefix) return false;
  // Big-endian: bytes 0x01 0x2C declare 300, and exactly 300 bytes must follow the prefix.
  const std::size_t declared = (std::size_t{data[0]} << 8) | data[1];
  const auto pem = data.subspan(kLengthPrefix);
  // Attribute lines may come before the armour.
  return declared == pem.size() && declared <= printer::kIpsecPemLimit &&
         std::string_view(reinterpret_cast<const char*>(pem.data()), pem.size()).find(kPemStart) !=
             std::string_view::npos;
}

}  // namespace

bool IpsecMaterialWellFormed(std::uint8_t id, std::span<const std::uint8_t> data) {
  namespace b = printer::buffer;
  switch (id) {
    case b::kPresharedKey: return TextWithZero(data, printer::kPresharedKeyBufferLimit);
    case b::kCertificatePassword:
      // At least two bytes, so a lone zero byte is refused as a password.
      return data.size() >= 2 && TextWithZero(data, printer::kCertificatePasswordLimit);
    case b::kCertificate:
    case b::kPrivateKey:
    case b::kAuthorityCertificate: return PemWithLength(data);
    // Any other id is taken as it is.
    default: return true;
  }
}

}  // namespace zk::emu
