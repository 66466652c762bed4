/*
 * Text conversions for the printer procedures: ANSI bytes to UTF-16, numbers to digits, UTF-16 to
 * little-endian bytes with a terminator, trimming of blanks and cutting at the first NUL.
 */
#include "statusmonitor/text_routines.h"

#include "platform/sysroot/sysroot.h"
#include "platform/text/ansi.h"

namespace zk::statmon {

std::u16string TextFromAnsi(std::string_view ansi) {
  if (auto converted = text::AnsiToUtf16(ansi, sysroot::AnsiCodePage())) return *converted;
  // If the conversion fails, each byte becomes one unit of the same value, so bytes from 0x80 up
  // map to U+0080 to U+00FF.
  return std::u16string(ansi.begin(), ansi.end());
}

std::u16string DecimalText(std::int64_t value) {
  const std::string digits = std::to_string(value);
  return std::u16string(digits.begin(), digits.end());
}

// Example: 42 gives " 42" and -3 gives "-3".
std::u16string SpacedNumber(std::int64_t value) { return (value < 0 ? u"" : u" ") + DecimalText(value); }

std::vector<std::uint8_t> TextToWideBytes(std::u16string_view text) {
  std::vector<std::uint8_t> bytes;
  // Two bytes for each unit plus the two-byte terminator, so nothing is reallocated.
  bytes.reserve(text.size() * 2 + 2);
  for (const char16_t unit : text) {
    bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
  }
  bytes.push_back(0);
  bytes.push_back(0);
  return bytes;
}

std::u16string TrimSpaces(std::u16string_view text) {
  const auto first = text.find_first_not_of(u' ');
  if (first == std::u16string_view::npos) return {};
  // Example: "  ab " gives "ab". Text made only of blanks gives an empty string.
  return std::u16string(text.substr(first, text.find_last_not_of(u' ') - first + 1));
}

std::int32_t TextCutAtNul(std::u16string& text) {
  if (const auto nul = text.find(u'\0'); nul != std::u16string::npos) text.resize(nul);
  // Text without a NUL is left unchanged; its length is returned.
  return static_cast<std::int32_t>(text.size());
}

}  // namespace zk::statmon
