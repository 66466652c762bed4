/*
 * Folds ASCII and Latin-1 small letters to capitals and builds comparison, equality and hashing on
 * the folded units, so all of them agree on which names match.
 */
#include "platform/text/case_fold.h"

#include "platform/digest/fnv1a.h"

#include <algorithm>
#include <cstdint>

namespace zk::text {

char16_t FoldCase(char16_t unit) {
  if (unit >= u'a' && unit <= u'z') return static_cast<char16_t>(unit - 0x20);
  // Latin-1 small letters a-grave..thorn, except the division sign.
  if (unit >= 0xE0 && unit <= 0xFE && unit != 0xF7) return static_cast<char16_t>(unit - 0x20);
  // The capital of y with diaeresis lies outside Latin-1, at U+0178.
  if (unit == 0xFF) return 0x178;
  return unit;
}

std::u16string FoldCase(std::u16string_view text) {
  std::u16string out(text);
  for (char16_t& unit : out) unit = FoldCase(unit);
  return out;
}

int CompareNoCase(std::u16string_view a, std::u16string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const char16_t x = FoldCase(a[i]);
    const char16_t y = FoldCase(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  // Equal folded prefixes order by length, so "ab" sorts before "AbC".
  return a.size() < b.size() ? -1 : 1;
}

bool EqualsNoCase(std::u16string_view a, std::u16string_view b) {
  // Texts of unequal length never match, so no folding is done for them.
  return a.size() == b.size() && CompareNoCase(a, b) == 0;
}

std::size_t HashNoCase::operator()(std::u16string_view text) const {
  // FNV-1a over the folded units.
  std::uint64_t hash = digest::kFnv1a64OffsetBasis;
  for (const char16_t unit : text) {
    // Hashing the folded units gives "Key" and "KEY" the same hash, as EqualNoCase requires.
    hash = (hash ^ FoldCase(unit)) * digest::kFnv1a64Prime;
  }
  return static_cast<std::size_t>(hash);
}

}  // namespace zk::text
