#include "platform/windows/render/line_breaks.h"

namespace zk::windows {
namespace {

// Never at a line's start: closing punctuation and brackets, the iteration,
// sound and long-vowel marks and the small kana, in their full-width,
// half-width and ASCII forms.
constexpr std::u16string_view kNoStart =
    u"、。，．・：；？！）］｝〉》」』】〕〗〙〛”’ゝゞヽヾー゛゜"
    u"ぁぃぅぇぉっゃゅょゎァィゥェォッャュョヮヵヶ"
    u"｡｣､･ｰﾞﾟｧｨｩｪｫｬｭｮｯ"
    u",.:;?!)]}";
// Never at a line's end: opening brackets.
constexpr std::u16string_view kNoEnd = u"（［｛〈《「『【〔〖〘〚“‘｢([{";

bool High(char16_t unit) { return unit >= 0xD800 && unit < 0xDC00; }
bool Low(char16_t unit) { return unit >= 0xDC00 && unit < 0xE000; }

// The character starting at `at` and the one ending there.
char32_t After(std::u16string_view text, std::size_t at) {
  if (High(text[at]) && at + 1 < text.size() && Low(text[at + 1])) {
    return 0x10000 + ((static_cast<char32_t>(text[at]) - 0xD800) << 10) + (text[at + 1] - 0xDC00);
  }
  return text[at];
}
char32_t Before(std::u16string_view text, std::size_t at) {
  if (at >= 2 && Low(text[at - 1]) && High(text[at - 2])) return After(text, at - 2);
  return text[at - 1];
}

bool Between(std::u16string_view text, std::size_t at) { return !(Low(text[at]) && High(text[at - 1])); }

// Ideographs, kana, CJK punctuation and the full- and half-width forms: a
// line may break on either side of one, as their texts have no spaces.
bool Wide(char32_t c) {
  return (c >= 0x2E80 && c < 0xA000) || (c >= 0xF900 && c < 0xFB00) || (c >= 0xFE30 && c < 0xFE50) ||
         (c >= 0xFF00 && c < 0xFFF0) || (c >= 0x20000 && c < 0x40000);
}

bool In(std::u16string_view set, char32_t c) { return c < 0x10000 && set.find(static_cast<char16_t>(c)) != set.npos; }

// No closing mark starts the next line, no opening bracket ends this one.
bool MarksKept(std::u16string_view text, std::size_t at) {
  return !In(kNoStart, After(text, at)) && !In(kNoEnd, Before(text, at));
}

// After a space that follows some text (a line of spaces only is no line).
bool AfterSpace(std::u16string_view text, std::size_t at) {
  return text[at - 1] == u' ' && text.find_first_not_of(u' ') < at - 1;
}

}  // namespace

std::size_t LineLength(std::u16string_view text, std::size_t fits) {
  if (text[fits] == u' ' && AfterSpace(text, fits + 1)) return fits + 1;
  for (std::size_t at = fits; at > 0; --at) {
    if (!Between(text, at)) continue;
    if (AfterSpace(text, at)) return at;
    if (text[at] != u' ' && text[at - 1] != u' ' && (Wide(Before(text, at)) || Wide(After(text, at))) &&
        MarksKept(text, at)) {
      return at;
    }
  }
  for (std::size_t at = fits; at > 0; --at) {
    if (Between(text, at) && MarksKept(text, at)) return at;
  }
  return fits;
}

}  // namespace zk::windows
