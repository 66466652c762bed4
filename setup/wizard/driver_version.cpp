#include "setup/wizard/driver_version.h"

#include "platform/text/leading_integer.h"

namespace zk::setup {
namespace {

// Skips leading blanks; a piece without a leading integer reads as 0.
std::uint32_t Number(std::u16string_view text) {
  while (!text.empty() && (text.front() == u' ' || text.front() == u'\t')) text.remove_prefix(1);
  const auto value = text::LeadingInt32(text).value_or(0);
  return static_cast<std::uint32_t>(value);
}

}  // namespace

DriverVer ParseDriverVer(std::u16string_view value) {
  DriverVer result;
  const auto firstSlash = value.find(u'/');
  result.date.month = static_cast<std::uint16_t>(Number(value.substr(0, firstSlash)));
  if (firstSlash == std::u16string_view::npos) return result;
  auto rest = value.substr(firstSlash + 1);
  const auto secondSlash = rest.find(u'/');
  result.date.day = static_cast<std::uint16_t>(Number(rest.substr(0, secondSlash)));
  if (secondSlash == std::u16string_view::npos) return result;
  rest = rest.substr(secondSlash + 1);
  const auto comma = rest.find(u',');
  result.date.year = static_cast<std::uint16_t>(Number(rest.substr(0, comma)));
  if (comma == std::u16string_view::npos) return result;
  rest = rest.substr(comma + 1);
  // Four 16-bit parts, the first ending in the highest bits; parts past the
  // fourth are ignored.
  std::uint64_t version = 0;
  bool partsLeft = true;
  // The shift runs on every step even after the parts run out, so "1.2" still puts 1 in the top
  // bits: 0x0001000200000000.
  for (int step = 0; step < 4; ++step) {
    if (step > 0) version <<= 16;
    if (!partsLeft) continue;
    const auto dot = rest.find(u'.');
    // The mask keeps each part to 16 bits, so 70000 is stored as 4464.
    version |= Number(rest.substr(0, dot)) & 0xFFFFu;
    if (dot == std::u16string_view::npos) {
      partsLeft = false;
    } else {
      rest = rest.substr(dot + 1);
    }
  }
  result.version = version;
  return result;
}

}  // namespace zk::setup
