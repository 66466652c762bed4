// The framing the printer demands of its IPsec material, refused otherwise.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "emulator/ipsec_material.h"
#include "printeraccess/common/mode_pages.h"

namespace zk::emu {
namespace {

using Bytes = std::vector<std::uint8_t>;
namespace b = printer::buffer;

// Prefixes the text with a two-byte big-endian length that is given separately from the text, so a
// mismatch can be built. For example, 300 becomes {0x01, 0x2C}.
Bytes Framed(const std::string& pem, std::size_t declared) {
  Bytes data{static_cast<std::uint8_t>(declared >> 8), static_cast<std::uint8_t>(declared & 0xFF)};
  data.insert(data.end(), pem.begin(), pem.end());
  return data;
}

struct MaterialCase {
  const char* what;
  std::uint8_t id;
  Bytes data;
  bool taken;
};

TEST(IpsecMaterialTest, EachBufferTakesItsOwnFramingOnly) {
  const std::string pem = "-----BEGIN CERTIFICATE-----\nAAAA\n-----END CERTIFICATE-----\n";
  const std::string bagged = "Bag Attributes\n    localKeyID: 01\n" + pem;
  // 8192 key bytes plus the closing zero, 8193 in all, are taken; the 8194-byte case below is
  // refused.
  Bytes longestKey(8193, 'k');
  longestKey.back() = 0;
  Bytes password{'p', 'w', 0};
  // A preshared key must end in zero. Certificates need a length prefix equal to the text's size
  // and PEM armour, with attribute lines allowed before it. A password ends in zero and spans at
  // most 256 bytes, and 256 zeros means no password.
  const MaterialCase cases[] = {
      {"key with its zero", b::kPresharedKey, {'k', 0}, true},
      {"empty key: the zero alone", b::kPresharedKey, {0}, true},
      {"longest key", b::kPresharedKey, longestKey, true},
      {"key without its zero", b::kPresharedKey, {'k', 'k'}, false},
      {"key one byte too long", b::kPresharedKey, Bytes(8194, 0), false},
      {"certificate with its length", b::kCertificate, Framed(pem, pem.size()), true},
      {"attribute lines before the armour", b::kCertificate, Framed(bagged, bagged.size()), true},
      {"length of another size", b::kCertificate, Framed(pem, pem.size() + 1), false},
      {"length not sent", b::kAuthorityCertificate, Bytes(pem.begin(), pem.end()), false},
      {"no armour", b::kPrivateKey, Framed("plain", 5), false},
      {"password with its zero", b::kCertificatePassword, password, true},
      {"no password: 256 zero bytes", b::kCertificatePassword, Bytes(256, 0), true},
      {"password without its zero", b::kCertificatePassword, {'p', 'w'}, false},
      {"password over 256 bytes", b::kCertificatePassword, Bytes(257, 0), false},
  };
  for (const MaterialCase& c : cases) {
    // The case's description is streamed so that a failing expectation names the framing it was
    // checking.
    EXPECT_EQ(IpsecMaterialWellFormed(c.id, c.data), c.taken) << c.what;
  }
}

}  // namespace
}  // namespace zk::emu
