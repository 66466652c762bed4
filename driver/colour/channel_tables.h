// One table per channel, applied to every pixel except pure white and pure
// black, which the colour adjustment and the black gamma leave as they are.
#pragma once

#include <cstdint>
#include <span>

#include "driver/graphics/image/planes.h"
#include "driver/colour/tone_tables.h"

namespace zk::image {

struct ChannelTables {
  ToneTable red = IdentityTable();
  ToneTable green = IdentityTable();
  ToneTable blue = IdentityTable();
};

// Over `length` bytes of each plane; the caller has checked the planes.
void ApplyChannelTables(const ChannelTables& tables, const RgbPlanes& planes, std::size_t length);

// Over interleaved three-byte pixels stored blue, green, red (the colour
// dialog's preview); a trailing partial pixel is left alone.
void ApplyChannelTablesBgr(const ChannelTables& tables, std::span<std::uint8_t> bgrPixels);

}  // namespace zk::image
