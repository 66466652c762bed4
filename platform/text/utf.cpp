/*
 * Converts between UTF-8 and UTF-16 by decoding one code point at a time and encoding it again.
 * The strict conversions and the FirstInvalid scans stop at the first position where a decoder
 * returns length 0, while Narrow and Widen escape that one unit and resume at the next. Callers
 * pass decoders an index inside the text, and the decoders bounds-check any further units they
 * read.
 */
#include "platform/text/utf.h"

#include <cstdint>

namespace zk::text {
namespace {

constexpr bool IsHighSurrogate(char32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
constexpr bool IsLowSurrogate(char32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// Decodes the character at s[i] into cp and returns its length in bytes, or 0
// when s[i] starts no valid sequence. The ranges of the second byte rule out
// overlong forms, encoded surrogates and values above U+10FFFF.
std::size_t DecodeUtf8(std::string_view s, std::size_t i, char32_t& cp) {
  // Reads are unchecked; byte(k) for k of 1 or more is reached only after the length check below.
  const auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(s[i + k]); };
  const std::uint8_t b0 = byte(0);
  if (b0 < 0x80) {
    cp = b0;
    return 1;
  }
  std::size_t length = 0;
  std::uint8_t low = 0x80;
  std::uint8_t high = 0xBF;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    length = 2;
    cp = b0 & 0x1Fu;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    length = 3;
    cp = b0 & 0x0Fu;
    // E0 followed by a second byte below A0 would encode a value under U+0800, which already fits
    // in two bytes.
    if (b0 == 0xE0) low = 0xA0;   // overlong
    if (b0 == 0xED) high = 0x9F;  // surrogates
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    length = 4;
    cp = b0 & 0x07u;
    if (b0 == 0xF0) low = 0x90;   // overlong
    if (b0 == 0xF4) high = 0x8F;  // above U+10FFFF
  } else {
    return 0;  // continuation byte, C0/C1 (always overlong), F5..FF
  }
  // A lead byte whose sequence runs past the end is invalid, such as a trailing lone E2.
  if (s.size() - i < length) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    const std::uint8_t b = byte(k);
    // Only the second byte takes the narrowed range; later bytes may be any continuation byte
    // 80..BF.
    if (b < (k == 1 ? low : 0x80) || b > (k == 1 ? high : 0xBF)) return 0;
    cp = (cp << 6) | (b & 0x3Fu);
  }
  return length;
}

// Decodes the character at s[i]; returns its length in units, or 0 for an
// unpaired surrogate.
std::size_t DecodeUtf16(std::u16string_view s, std::size_t i, char32_t& cp) {
  const char32_t u = s[i];
  if (IsHighSurrogate(u)) {
    if (i + 1 < s.size() && IsLowSurrogate(s[i + 1])) {
      // For D83D DE00: 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
      cp = 0x10000 + ((u - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      return 2;
    }
    return 0;
  }
  if (IsLowSurrogate(u)) return 0;
  cp = u;
  return 1;
}

void AppendUtf8(std::string& out, char32_t cp) {
  // Both decoders exclude surrogates and values above U+10FFFF, so four bytes cover every value
  // passed here.
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

void AppendUtf16(std::u16string& out, char32_t cp) {
  if (cp < 0x10000) {
    out += static_cast<char16_t>(cp);
  } else {
    // Subtracting 0x10000 leaves 20 bits, split into ten high bits and ten low bits across the
    // pair.
    cp -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (cp >> 10));
    out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
  }
}

constexpr char kHex[] = "0123456789ABCDEF";

}  // namespace

std::optional<std::u16string> Utf8ToUtf16(std::string_view utf8) {
  std::u16string out;
  // Each UTF-8 byte yields at most one UTF-16 unit, so the input size bounds the output.
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    char32_t cp = 0;
    const std::size_t n = DecodeUtf8(utf8, i, cp);
    if (n == 0) return std::nullopt;
    AppendUtf16(out, cp);
    i += n;
  }
  return out;
}

std::optional<std::string> Utf16ToUtf8(std::u16string_view utf16) {
  std::string out;
  // A unit yields at most three bytes, and a pair of two units yields four.
  out.reserve(utf16.size() * 3);
  for (std::size_t i = 0; i < utf16.size();) {
    char32_t cp = 0;
    const std::size_t n = DecodeUtf16(utf16, i, cp);
    if (n == 0) return std::nullopt;
    AppendUtf8(out, cp);
    i += n;
  }
  return out;
}

std::optional<std::size_t> FirstInvalidUtf8(std::string_view utf8) {
  for (std::size_t i = 0; i < utf8.size();) {
    char32_t cp = 0;
    const std::size_t n = DecodeUtf8(utf8, i, cp);
    if (n == 0) return i;
    i += n;
  }
  return std::nullopt;
}

std::optional<std::size_t> FirstInvalidUtf16(std::u16string_view utf16) {
  for (std::size_t i = 0; i < utf16.size();) {
    char32_t cp = 0;
    const std::size_t n = DecodeUtf16(utf16, i, cp);
    if (n == 0) return i;
    i += n;
  }
  return std::nullopt;
}

std::u16string_view TruncateUtf16(std::u16string_view text, std::size_t maxUnits) {
  if (text.size() <= maxUnits) return text;
  std::size_t n = maxUnits;
  // A cut right after a high surrogate whose low half lies beyond the limit drops the high half
  // too: for "a" plus D83D DE00 and maxUnits 2, the result is "a".
  if (n > 0 && IsHighSurrogate(text[n - 1]) && IsLowSurrogate(text[n])) --n;
  return text.substr(0, n);
}

std::string Narrow(std::u16string_view utf16) {
  std::string out;
  for (std::size_t i = 0; i < utf16.size();) {
    char32_t cp = 0;
    const std::size_t n = DecodeUtf16(utf16, i, cp);
    if (n == 0) {
      const char16_t u = utf16[i];
      out += "\\u";
      for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(u >> shift) & 0xF];
      // Stepping one unit means the unit after an unpaired high surrogate is decoded on its own.
      ++i;
      continue;
    }
    AppendUtf8(out, cp);
    i += n;
  }
  return out;
}

std::u16string Widen(std::string_view utf8) {
  std::u16string out;
  for (std::size_t i = 0; i < utf8.size();) {
    char32_t cp = 0;
    const std::size_t n = DecodeUtf8(utf8, i, cp);
    if (n == 0) {
      // Each invalid byte is escaped separately, so C0 80 becomes \xC0 then \x80, and a lead byte
      // cut short escapes only the lead before decoding resumes.
      const auto b = static_cast<std::uint8_t>(utf8[i]);
      out += u"\\x";
      out += static_cast<char16_t>(kHex[b >> 4]);
      out += static_cast<char16_t>(kHex[b & 0xF]);
      ++i;
      continue;
    }
    AppendUtf16(out, cp);
    i += n;
  }
  return out;
}

}  // namespace zk::text
