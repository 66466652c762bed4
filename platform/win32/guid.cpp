/*
 * Converts GUIDs to and from their 38-character braced text. GuidText formats the fields with
 * snprintf in upper case. ParseGuid first checks the length, braces and hyphens, then reads each
 * field with HexField, which gets its digits one at a time from HexValue.
 */
#include "platform/win32/guid.h"

#include <cstdio>

namespace zk::win32 {

namespace {

// Accepts either case, which is what lets ParseGuid read lower-case text as well.
std::optional<unsigned> HexValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return std::nullopt;
}

// `digits` hex digits at `at`.
std::optional<std::uint32_t> HexField(std::u16string_view text, std::size_t at, std::size_t digits) {
  // The caller has already checked the length, so at + digits stays inside text. Eight digits fill
  // exactly 32 bits, so shifting never drops a digit.
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < digits; ++i) {
    const auto digit = HexValue(text[at + i]);
    if (!digit) return std::nullopt;
    value = value << 4 | *digit;
  }
  return value;
}

}  // namespace

std::u16string GuidText(const GUID& guid) {
  char text[40];
  std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", guid.Data1, guid.Data2,
                guid.Data3, guid.Data4[0], guid.Data4[1], guid.Data4[2], guid.Data4[3], guid.Data4[4], guid.Data4[5],
                guid.Data4[6], guid.Data4[7]);
  // Keeps the 38 characters and leaves out snprintf's terminator; each char widens to one UTF-16
  // unit.
  return std::u16string(text, text + 38);
}

std::optional<GUID> ParseGuid(std::u16string_view text) {
  // {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}
  if (text.size() != 38 || text[0] != u'{' || text[37] != u'}' || text[9] != u'-' || text[14] != u'-' ||
      text[19] != u'-' || text[24] != u'-') {
    return std::nullopt;
  }
  GUID guid{};
  const auto d1 = HexField(text, 1, 8), d2 = HexField(text, 10, 4), d3 = HexField(text, 15, 4);
  if (!d1 || !d2 || !d3) return std::nullopt;
  guid.Data1 = *d1;
  guid.Data2 = static_cast<WORD>(*d2);
  guid.Data3 = static_cast<WORD>(*d3);
  // The first two bytes of Data4 stand before the fourth hyphen, at 20 and 22; the other six stand
  // after it, from 25 to 35.
  constexpr std::size_t kByteAt[8] = {20, 22, 25, 27, 29, 31, 33, 35};
  for (std::size_t i = 0; i < 8; ++i) {
    const auto byte = HexField(text, kByteAt[i], 2);
    if (!byte) return std::nullopt;
    guid.Data4[i] = static_cast<BYTE>(*byte);
  }
  return guid;
}

}  // namespace zk::win32
