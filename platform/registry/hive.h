// One hive in memory: keys with their values and subkeys.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zk::registry::detail {

// Deeper keys are refused, as by Windows; it also bounds the recursion of
// the hive codec.
inline constexpr std::size_t kMaxKeyDepth = 512;

inline constexpr std::uint64_t kRootKeyId = 1;

struct Value {
  std::u16string name;
  DWORD type = 0;
  std::vector<BYTE> data;
};

// Values are kept in the order they were created, subkeys in the order of
// their names compared without case: the orders they are listed in.
struct Key {
  std::u16string name;
  // Unique in its hive for the hive's whole life, so that a handle to a
  // deleted key never reaches a new key of the same name.
  std::uint64_t id = 0;
  std::vector<Value> values;
  std::vector<Key> subkeys;

  Key* FindSubkey(std::u16string_view subkeyName);
  const Key* FindSubkey(std::u16string_view subkeyName) const;
  // `subkeyName` must not be there yet.
  Key& AddSubkey(std::u16string_view subkeyName, std::uint64_t subkeyId);
  bool RemoveSubkey(std::u16string_view subkeyName);

  Value* FindValue(std::u16string_view valueName);
  const Value* FindValue(std::u16string_view valueName) const;
  bool RemoveValue(std::u16string_view valueName);
};

struct Hive {
  Key root{.name = {}, .id = kRootKeyId, .values = {}, .subkeys = {}};
  std::uint64_t nextKeyId = kRootKeyId + 1;
};

// The key at `path` below `from`, or null.
const Key* FindPath(const Key& from, std::span<const std::u16string> path);
Key* FindPath(Key& from, std::span<const std::u16string> path);

}  // namespace zk::registry::detail
