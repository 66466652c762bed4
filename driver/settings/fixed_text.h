// UTF-16 text in fixed-size fields. A field may be unterminated: it is read
// up to its first NUL or its end, never beyond.
#pragma once

#include <algorithm>
#include <cstddef>
#include <span>
#include <string_view>

namespace zk::settings {

inline std::u16string_view FieldText(std::span<const char16_t> field) {
  const auto end = std::find(field.begin(), field.end(), u'\0');
  return std::u16string_view(field.data(), static_cast<std::size_t>(end - field.begin()));
}

// Zero-fills the field and copies at most field.size() - 1 characters (and at
// most maxChars), so the text is always terminated. Answers the characters copied.
inline std::size_t SetFieldText(std::span<char16_t> field, std::u16string_view text,
                                std::size_t maxChars = static_cast<std::size_t>(-1)) {
  std::fill(field.begin(), field.end(), u'\0');
  if (field.empty()) return 0;
  const std::size_t n = std::min({text.size(), field.size() - 1, maxChars});
  std::copy_n(text.begin(), n, field.begin());
  return n;
}

}  // namespace zk::settings
