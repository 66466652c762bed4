/*
 * Reads UTF-16 text from fixed-size fields without looking past their end, and writes it so that a
 * non-empty field always ends terminated.
 */
#include "platform/text/fixed_field.h"

#include "platform/text/utf.h"

#include <algorithm>

namespace zk::text {

std::size_t BoundedLength(const char16_t* text, std::size_t maxUnits) {
  if (text == nullptr) return 0;
  std::size_t n = 0;
  while (n < maxUnits && text[n] != u'\0') ++n;
  return n;
}

std::u16string_view FieldText(std::span<const char16_t> field) {
  return {field.data(), BoundedLength(field.data(), field.size())};
}

bool CopyToField(std::span<char16_t> field, std::u16string_view text) {
  if (field.empty()) return false;
  // One unit is kept for the NUL, so a one-unit field holds only the terminator.
  const std::u16string_view kept = TruncateUtf16(text, field.size() - 1);
  const auto end = std::copy(kept.begin(), kept.end(), field.begin());
  std::fill(end, field.end(), u'\0');
  // True only when nothing was cut; empty text always fits a non-empty field.
  return kept.size() == text.size();
}

}  // namespace zk::text
