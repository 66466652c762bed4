// FNV-1a, 64 bits: a small, fast fingerprint of a byte block, for telling
// planes and records apart in dumps, traces and tests. Not for security.
#pragma once

#include <cstdint>
#include <span>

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

}  // namespace zk::digest
