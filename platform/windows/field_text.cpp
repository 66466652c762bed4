/*
 * Steps through UTF-16 field text by character and by word: a high surrogate directly followed by
 * a low one counts as one character, and only space, tab, CR and LF separate words. Positions past
 * the end are clamped to the text's size before CharacterBefore, WordStartBefore and WordAround
 * read any unit.
 */
#include "platform/windows/field_text.h"

#include <algorithm>

namespace zk::windows {
namespace {

bool High(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool Low(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }
bool Separator(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }
bool Space(char16_t c) { return c == u' ' || c == u'\t'; }

}  // namespace

std::size_t CharacterBefore(std::u16string_view text, std::size_t at) {
  at = std::min(at, text.size());
  if (at == 0) return 0;
  // A low surrogate with no high one before it steps back a single unit; e.g. at 2 just after a
  // surrogate pair gives 0.
  return at - (at >= 2 && Low(text[at - 1]) && High(text[at - 2]) ? 2 : 1);
}

std::size_t CharacterAfter(std::u16string_view text, std::size_t at) {
  if (at >= text.size()) return text.size();
  // A high surrogate at the text's end, or one not followed by a low surrogate, counts as one
  // unit.
  return at + (High(text[at]) && at + 1 < text.size() && Low(text[at + 1]) ? 2 : 1);
}

std::size_t WordStartBefore(std::u16string_view text, std::size_t at) {
  at = std::min(at, text.size());
  while (at > 0 && Separator(text[at - 1])) --at;
  while (at > 0 && !Separator(text[at - 1])) --at;
  return at;
}

std::size_t NextWordStart(std::u16string_view text, std::size_t at) {
  while (at < text.size() && !Separator(text[at])) ++at;
  while (at < text.size() && Separator(text[at])) ++at;
  return at;
}

// E.g. in "ab cd" at 2 (just after "ab"), start walks back to 0 and end takes the space, giving
// {0, 3}.
std::pair<std::size_t, std::size_t> WordAround(std::u16string_view text, std::size_t at) {
  at = std::min(at, text.size());
  std::size_t start = at, end = at;
  while (start > 0 && !Separator(text[start - 1])) --start;
  while (end < text.size() && !Separator(text[end])) ++end;
  while (end < text.size() && Space(text[end])) ++end;
  return {start, end};
}

}  // namespace zk::windows
