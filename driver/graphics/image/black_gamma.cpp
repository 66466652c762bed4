/*
 * Builds one tone table per channel, keeping a channel's default table where its ditherAdjust is
 * 10, and applies all three tables over the planes' common length.
 */
#include "driver/graphics/image/black_gamma.h"

#include "driver/colour/channel_tables.h"

namespace zk::image {

bool ApplyBlackGamma(const settings::DitherSettings& dither, const RgbPlanes& planes) {
  const auto length = CommonLength(planes);
  // Nothing is built or applied when the planes have no common length.
  if (!length) return false;
  constexpr DWORD kNeutralGamma = 10;
  ChannelTables tables;
  ToneTable* const channels[3] = {&tables.red, &tables.green, &tables.blue};
  for (std::size_t c = 0; c < 3; ++c) {
    if (dither.ditherAdjust[c] != kNeutralGamma) *channels[c] = GammaTable(dither.ditherAdjust[c]);
  }
  ApplyChannelTables(tables, planes, *length);
  return true;
}

}  // namespace zk::image
