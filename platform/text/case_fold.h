// Case-insensitive UTF-16 text, as Windows treats registry names, file names
// and the like: ordinal comparison after upper-case folding of ASCII and
// Latin-1 letters. Other characters compare exactly.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zk::text {

// a-z and the Latin-1 small letters to their capitals (y with diaeresis to
// U+0178); every other unit unchanged.
char16_t FoldCase(char16_t unit);
std::u16string FoldCase(std::u16string_view text);

// <0, 0 or >0, ordering unit by unit after folding (shorter prefix first).
int CompareNoCase(std::u16string_view a, std::u16string_view b);
bool EqualsNoCase(std::u16string_view a, std::u16string_view b);

// Ordering for std::map/std::set keyed by names; transparent, so lookups take
// any text view.
struct LessNoCase {
  using is_transparent = void;
  bool operator()(std::u16string_view a, std::u16string_view b) const {
    return CompareNoCase(a, b) < 0;
  }
};

// Hashing and equality for std::unordered_map keyed by names, matching
// EqualsNoCase; transparent, so lookups take any text view.
struct HashNoCase {
  using is_transparent = void;
  std::size_t operator()(std::u16string_view text) const;
};
struct EqualNoCase {
  using is_transparent = void;
  bool operator()(std::u16string_view a, std::u16string_view b) const { return EqualsNoCase(a, b); }
};

}  // namespace zk::text
