// FNV-1a, 64 bits: a small, fast fingerprint of a byte block, for telling
// planes and records apart in dumps, traces and tests. Not for security.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace zk::digest {

inline constexpr std::uint64_t kFnv1a64OffsetBasis = 0xCBF29CE484222325ull;
inline constexpr std::uint64_t kFnv1a64Prime = 0x00000100000001B3ull;

// Continues a digest over more bytes: Fnv1a64(b, Fnv1a64(a)) == Fnv1a64(a + b).
constexpr std::uint64_t Fnv1a64(std::span<const std::uint8_t> bytes,
                                std::uint64_t hash = kFnv1a64OffsetBasis) {
  for (const std::uint8_t byte : bytes) {
    hash ^= byte;
    hash *= kFnv1a64Prime;
  }
  return hash;
}

// The digest of a text's bytes as 16 lower-case hex digits, for names made
// from texts of any length (socket and lock files).
inline std::string Fnv1a64Hex(std::string_view text) {
  const std::uint64_t hash = Fnv1a64({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex(16, '0');
  for (int i = 0; i < 16; ++i) hex[static_cast<std::size_t>(15 - i)] = kDigits[(hash >> (4 * i)) & 0xF];
  return hex;
}

}  // namespace zk::digest
