/*
 * Parses typed IPv4 text into four octets, leniently. ReadAddress trims the text, splits off the
 * first three pieces at dots and keeps the rest as the fourth. AddressPieceValue turns each piece
 * into an octet through LeadingNumber. The first piece that is missing, lacks its dot, or rounds
 * outside 0 to 255 stops the reading, keeping the octets read so far.
 */
#include "statusmonitor/address_reader.h"

#include <charconv>
#include <cmath>
#include <string>

#include "statusmonitor/text_routines.h"

namespace zk::statmon {
namespace {

constexpr int kOctetMax = 255;
constexpr std::size_t kPieces = 4;

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// The leading number of `piece` with its blanks dropped: sign, digits, a
// fraction and an exponent, as far as they go.
double LeadingNumber(std::u16string_view piece) {
  std::string number;
  for (const char16_t c : piece) {
    // Blanks anywhere are dropped, so "1 2" reads as 12. Non-ASCII code units become DEL, which
    // matches no digit, sign, dot or exponent letter and so ends the number there.
    if (!IsBlank(c)) number.push_back(c < 0x80 ? static_cast<char>(c) : '\x7F');
  }
  std::size_t at = 0;
  std::string taken;
  if (at < number.size() && (number[at] == '+' || number[at] == '-')) taken.push_back(number[at++]);
  bool digits = false;
  while (at < number.size() && IsDigit(static_cast<char16_t>(number[at]))) {
    taken.push_back(number[at++]);
    digits = true;
  }
  if (at < number.size() && number[at] == '.') {
    taken.push_back(number[at++]);
    while (at < number.size() && IsDigit(static_cast<char16_t>(number[at]))) {
      taken.push_back(number[at++]);
      digits = true;
    }
  }
  if (!digits) return 0;
  // 'd' and 'D' count as exponent markers like 'e'. An exponent letter with no digits after it is
  // left out, so "12e" reads as 12.
  if (at < number.size() && (number[at] == 'e' || number[at] == 'E' || number[at] == 'd' || number[at] == 'D')) {
    std::string exponent = "e";
    std::size_t next = at + 1;
    if (next < number.size() && (number[next] == '+' || number[next] == '-')) exponent.push_back(number[next++]);
    bool exponentDigits = false;
    while (next < number.size() && IsDigit(static_cast<char16_t>(number[next]))) {
      exponent.push_back(number[next++]);
      exponentDigits = true;
    }
    if (exponentDigits) taken += exponent;
  }
  double value = 0;
  // from_chars does not take a leading '+', so it is skipped. taken is never empty here, because
  // digits was found.
  std::from_chars(taken.data() + (taken[0] == '+' ? 1 : 0), taken.data() + taken.size(), value);
  return value;
}

}  // namespace

std::optional<int> AddressPieceValue(std::u16string_view piece) {
  // Half to even means "2.5" gives 2 and "3.5" gives 4. "-0.4" rounds to -0, which passes the
  // range test as 0.
  const double rounded = std::nearbyint(LeadingNumber(piece));  // the default mode: half to even
  // For example, 255.4 gives 255, but 255.5 rounds to 256 and is refused.
  if (!(rounded >= 0 && rounded <= kOctetMax)) return std::nullopt;
  return static_cast<int>(rounded);
}

AddressRead ReadAddress(std::u16string_view text) {
  AddressRead read;
  const std::u16string trimmed = TrimSpaces(text);
  std::u16string_view rest = trimmed;
  for (std::size_t piece = 0; piece < kPieces; ++piece) {
    if (rest.empty()) return read;
    std::u16string_view value = rest;
    if (piece + 1 < kPieces) {
      const auto dot = rest.find(u'.');
      // Fewer than three dots ends the reading. Dots after the third stay in the fourth piece, so
      // "1.2.3.4.5" gives 4 for the last octet, read as 4.5 and rounded.
      if (dot == std::u16string_view::npos) return read;
      value = rest.substr(0, dot);
      rest = rest.substr(dot + 1);
    }
    const std::optional<int> octet = AddressPieceValue(value);
    if (!octet) return read;
    read.octets[piece] = static_cast<std::uint8_t>(*octet);
  }
  read.complete = true;
  return read;
}

}  // namespace zk::statmon
