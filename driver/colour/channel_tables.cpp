/*
 * Runs each pixel's red, green and blue values through their own lookup table, either over three
 * separate planes or over interleaved blue-green-red bytes.
 */
#include "driver/colour/channel_tables.h"

namespace zk::image {
namespace {

constexpr bool KeepsItsColour(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  // The AND is 255 only when every channel is 255, and the OR is 0 only when every channel is 0. A
  // grey such as (128, 128, 128) still goes through the tables.
  return (r & g & b) == 255 || (r | g | b) == 0;
}

}  // namespace

void ApplyChannelTables(const ChannelTables& tables, const RgbPlanes& planes, std::size_t length) {
  std::uint8_t* const red = planes.red.data();
  std::uint8_t* const green = planes.green.data();
  std::uint8_t* const blue = planes.blue.data();
  for (std::size_t i = 0; i < length; ++i) {
    const std::uint8_t r = red[i];
    const std::uint8_t g = green[i];
    const std::uint8_t b = blue[i];
    if (KeepsItsColour(r, g, b)) continue;
    red[i] = tables.red[r];
    green[i] = tables.green[g];
    blue[i] = tables.blue[b];
  }
}

void ApplyChannelTablesBgr(const ChannelTables& tables, std::span<std::uint8_t> bgrPixels) {
  const std::size_t pixels = bgrPixels.size() / 3;
  std::uint8_t* p = bgrPixels.data();
  for (std::size_t i = 0; i < pixels; ++i, p += 3) {
    const std::uint8_t b = p[0];
    const std::uint8_t g = p[1];
    const std::uint8_t r = p[2];
    if (KeepsItsColour(r, g, b)) continue;
    p[0] = tables.blue[b];
    p[1] = tables.green[g];
    p[2] = tables.red[r];
  }
}

}  // namespace zk::image
