// The hive file. Little-endian throughout:
//   header  "ZKRH", u32 format version, u64 next key id
//   key     u16 name length, name (UTF-16 units), u64 id,
//           u32 value count, u32 subkey count, the values, the subkeys
//   value   u16 name length, name, u32 type, u32 data size, data
// The root key comes after the header, with an empty name; subkeys are
// stored in their listing order.
#pragma once

#include "platform/registry/hive.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace zk::registry::detail {

inline constexpr std::uint32_t kHiveMagic = 0x48524B5A;  // "ZKRH"
inline constexpr std::uint32_t kHiveVersion = 1;

std::vector<BYTE> EncodeHive(const Hive& hive);

// nullopt for anything but a well-formed hive: wrong magic or version,
// truncated or trailing bytes, names too long or out of order, keys too deep.
std::optional<Hive> DecodeHive(std::span<const BYTE> bytes);

}  // namespace zk::registry::detail
