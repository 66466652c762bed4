/*
 * Converts between printer texts and values for the printer pages. ParseIpv4 reads an address
 * typed by the user into a packed 32-bit value, and DottedText and NetItemText format such a value
 * back. ProductText, UsbItemText and DefaultUsbPortName turn a printer's 16 product bytes into
 * list text and a proposed port name. Group is the digit reader ParseIpv4 uses, and it advances a
 * position shared with its caller.
 */
#include "portmon/monitorui/printer_texts.h"

#include "platform/text/ansi.h"
#include "platform/text/format.h"

namespace zk::portui {
namespace {

constexpr unsigned kProductCodePage = 1252;

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// 1 to 3 digits at `at`; none for no digit or a fourth one.
std::optional<unsigned> Group(std::u16string_view text, std::size_t& at) {
  unsigned value = 0;
  std::size_t digits = 0;
  while (at < text.size() && IsDigit(text[at])) {
    // The count is checked before the digit is added, so value never passes 999 and cannot
    // overflow; "1234" fails at its fourth digit.
    if (++digits > 3) return std::nullopt;
    value = value * 10 + static_cast<unsigned>(text[at++] - u'0');
  }
  if (digits == 0) return std::nullopt;
  return value;
}

bool IsAsciiAlnum(char16_t c) { return IsDigit(c) || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

}  // namespace

std::uint32_t ParseIpv4(std::u16string_view text) {
  std::size_t at = 0;
  while (at < text.size() && text[at] == u' ') ++at;
  unsigned octets[4];
  for (int i = 0; i < 4; ++i) {
    const auto group = Group(text, at);
    if (!group) return 0;
    octets[i] = *group;
    if (i < 3) {
      if (at >= text.size() || text[at] != u'.') return 0;
      ++at;
    }
  }
  if (at != text.size()) return 0;
  if (octets[0] < 1 || octets[0] > 223 || octets[0] == 127) return 0;
  if (octets[1] > 255 || octets[2] > 255 || octets[3] > 255) return 0;
  return (octets[0] << 24) | (octets[1] << 16) | (octets[2] << 8) | octets[3];
}

std::u16string DottedText(std::uint32_t address) {
  return text::Format(u"%d.%d.%d.%d", (address >> 24) & 0xFF, (address >> 16) & 0xFF, (address >> 8) & 0xFF,
                      address & 0xFF);
}

std::u16string NetItemText(std::u16string_view name, std::uint32_t address) {
  return text::Format(u"%s [%d.%d.%d.%d]", name, (address >> 24) & 0xFF, (address >> 16) & 0xFF,
                      (address >> 8) & 0xFF, address & 0xFF);
}

std::optional<std::u16string> ProductText(std::span<const std::uint8_t, 16> bytes) {
  std::u16string text;
  for (const std::uint8_t byte : bytes) {
    // A zero byte anywhere, trailing padding included, rejects the whole text.
    if (byte == 0) return std::nullopt;
    const char one = static_cast<char>(byte);
    // The five bytes the code page leaves undefined stand for themselves.
    const auto converted = text::AnsiToUtf16(std::string_view(&one, 1), kProductCodePage);
    text += converted && converted->size() == 1 ? *converted : std::u16string(1, static_cast<char16_t>(byte));
  }
  return text;
}

std::u16string UsbItemText(std::u16string_view product, int target) {
  return text::Format(u"%s U%d", product, target + 1);
}

// Example: "PRN-X1 U3" keeps "PRNX1" from its first word, and its last three characters " U3" lose
// the space, giving "PRNX1U3". With no space in the first 16 characters, all 16 are filtered, and
// a text of three characters or fewer gets no tail.
std::u16string DefaultUsbPortName(std::u16string_view itemText) {
  std::u16string name;
  const auto head = itemText.substr(0, 16);
  for (const char16_t c : head.substr(0, head.find(u' '))) {
    if (IsAsciiAlnum(c)) name.push_back(c);
  }
  if (itemText.size() > 3) {
    auto tail = itemText.substr(itemText.size() - 3);
    if (tail.front() == u' ') tail.remove_prefix(1);
    name += tail;
  }
  return name;
}

}  // namespace zk::portui
