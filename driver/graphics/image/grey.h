// Colours as the driver meets them: Windows colour values (0x00BBGGRR) and
// the one integer formula by which a colour becomes an ink level.
#pragma once

#include <cstdint>

#include "platform/win32/types.h"

namespace zk::image {

struct Rgb {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  friend constexpr bool operator==(const Rgb&, const Rgb&) = default;
};

// A Windows colour value: red in the low byte.
constexpr Rgb RgbFromColorRef(DWORD colour) {
  return {static_cast<std::uint8_t>(colour), static_cast<std::uint8_t>(colour >> 8),
          static_cast<std::uint8_t>(colour >> 16)};
}

constexpr std::uint8_t GreyLevel(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  return static_cast<std::uint8_t>((30u * red + 59u * green + 11u * blue) / 100u);
}

constexpr std::uint8_t GreyLevel(Rgb colour) { return GreyLevel(colour.red, colour.green, colour.blue); }

static_assert(GreyLevel(255, 255, 255) == 255);

}  // namespace zk::image
