/*
 * Keeps each key's subkeys sorted by CompareNoCase, so finding, adding and removing a subkey is a
 * binary search. Values are found by a linear scan because they stay in creation order. Shared
 * templates serve the const and non-const overloads alike, and FindPath walks a path one subkey at
 * a time.
 */
#include "platform/registry/hive.h"

#include "platform/text/case_fold.h"

#include <algorithm>

namespace zk::registry::detail {

namespace {

template <class Keys>
auto LowerBound(Keys& keys, std::u16string_view name) {
  return std::lower_bound(keys.begin(), keys.end(), name, [](const Key& key, std::u16string_view n) {
    return text::CompareNoCase(key.name, n) < 0;
  });
}

// Deducing Self as const Key gives a const Key* return, so one body serves both overloads.
template <class Self>
auto FindSubkeyIn(Self& self, std::u16string_view name) -> decltype(&self.subkeys.front()) {
  const auto it = LowerBound(self.subkeys, name);
  // lower_bound gives the first name not below `name`, and only a case-insensitive equal one
  // matches: "abc" finds "ABC" but not "abd".
  if (it == self.subkeys.end() || !text::EqualsNoCase(it->name, name)) {
    return nullptr;
  }
  return &*it;
}

template <class Self>
auto FindValueIn(Self& self, std::u16string_view name) -> decltype(&self.values.front()) {
  const auto it = std::find_if(self.values.begin(), self.values.end(),
                               [&](const Value& value) { return text::EqualsNoCase(value.name, name); });
  return it == self.values.end() ? nullptr : &*it;
}

template <class KeyType>
KeyType* FindPathIn(KeyType& from, std::span<const std::u16string> path) {
  // An empty path returns `from` itself.
  KeyType* key = &from;
  for (const auto& name : path) {
    key = key->FindSubkey(name);
    if (key == nullptr) {
      return nullptr;
    }
  }
  return key;
}

}  // namespace

Key* Key::FindSubkey(std::u16string_view subkeyName) { return FindSubkeyIn(*this, subkeyName); }

const Key* Key::FindSubkey(std::u16string_view subkeyName) const {
  return FindSubkeyIn(*this, subkeyName);
}

Key& Key::AddSubkey(std::u16string_view subkeyName, std::uint64_t subkeyId) {
  // Inserting at the lower bound keeps the order that lookups rely on. Pointers and references
  // into this vector, including ones returned earlier, may be invalidated by the insert.
  const auto it = LowerBound(subkeys, subkeyName);
  return *subkeys.insert(it, Key{.name = std::u16string(subkeyName), .id = subkeyId, .values = {},
                                 .subkeys = {}});
}

bool Key::RemoveSubkey(std::u16string_view subkeyName) {
  const auto it = LowerBound(subkeys, subkeyName);
  if (it == subkeys.end() || !text::EqualsNoCase(it->name, subkeyName)) {
    return false;
  }
  subkeys.erase(it);
  return true;
}

Value* Key::FindValue(std::u16string_view valueName) { return FindValueIn(*this, valueName); }

const Value* Key::FindValue(std::u16string_view valueName) const {
  return FindValueIn(*this, valueName);
}

bool Key::RemoveValue(std::u16string_view valueName) {
  const auto it = std::find_if(values.begin(), values.end(), [&](const Value& value) {
    return text::EqualsNoCase(value.name, valueName);
  });
  if (it == values.end()) {
    return false;
  }
  values.erase(it);
  return true;
}

const Key* FindPath(const Key& from, std::span<const std::u16string> path) {
  return FindPathIn(from, path);
}

Key* FindPath(Key& from, std::span<const std::u16string> path) { return FindPathIn(from, path); }

}  // namespace zk::registry::detail
