/*
 * Reads the "&" access mark in three ways. Each one walks the text once, reads "&&" as a literal
 * "&", and treats the first lone "&" as the mark.
 */
#include "platform/windows/access_keys.h"

namespace zk::windows {

std::u16string WithoutAccessMark(std::u16string_view text) {
  std::u16string shown;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A lone "&" at the very end is dropped. For example, "A&&B&" gives "A&B".
    if (text[i] == u'&' && ++i == text.size()) break;
    shown += text[i];
  }
  return shown;
}

std::optional<std::size_t> AccessMarkAt(std::u16string_view text) {
  std::size_t drawn = 0;
  for (std::size_t i = 0; i + 1 < text.size(); ++i, ++drawn) {
    if (text[i] != u'&') continue;
    // drawn counts each "&&" pair once, so in "a&&&b" the mark is at 2, the position of b in the
    // drawn text "a&b".
    if (text[++i] != u'&') return drawn;
  }
  return std::nullopt;
}

std::optional<char16_t> AccessKeyOf(std::u16string_view text) {
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != u'&') continue;
    char16_t key = text[++i];
    if (key == u'&') continue;
    if (key >= u'a' && key <= u'z') key = static_cast<char16_t>(key - u'a' + u'A');
    if ((key >= u'A' && key <= u'Z') || (key >= u'0' && key <= u'9')) return key;
    return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace zk::windows
