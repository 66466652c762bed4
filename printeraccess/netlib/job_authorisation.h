// JobAuthorisation: the value a printer checks before it accepts a print job,
// computed by the computer from the IPv4 address of its end of the TCP
// session and the session value of the printer's connect reply. Shared by the
// network library and the printer emulator.
//
// It is a protocol check that both ends compute the same way, not a secret:
// no key goes into it. The mixing is the 32-bit finaliser of a well-known
// hash (multiply, xor-shift) over the address and the rotated session value,
// so every bit of both inputs moves about half the output bits.
#pragma once

#include <array>
#include <cstdint>

namespace zk::net {

using SessionValue = std::array<std::uint8_t, 4>;

constexpr std::uint32_t MixBits(std::uint32_t h) {
  h ^= h >> 16;
  h *= 0x85EBCA6Bu;
  h ^= h >> 13;
  h *= 0xC2B2AE35u;
  h ^= h >> 16;
  return h;
}

constexpr std::uint32_t ComputeJobAuthorisation(const std::array<std::uint8_t, 4>& localAddress,
                                                const SessionValue& sessionValue) {
  const auto word = [](const std::array<std::uint8_t, 4>& b) {
    return (std::uint32_t{b[0]} << 24) | (std::uint32_t{b[1]} << 16) | (std::uint32_t{b[2]} << 8) | b[3];
  };
  const std::uint32_t address = word(localAddress);
  const std::uint32_t session = word(sessionValue);
  return MixBits(address ^ MixBits(session ^ 0x9E3779B9u));
}

}  // namespace zk::net
