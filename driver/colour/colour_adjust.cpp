/*
 * Builds one lookup table per channel by composing the adjustment's active steps onto identity
 * tables. It then applies those tables to separate planes or to blue-green-red pixels.
 */
#include "driver/colour/colour_adjust.h"

#include <algorithm>

namespace zk::image {
namespace {

inline constexpr LONG kNeutralGamma = 10;

// table := step ∘ table
void Then(ToneTable& table, const ToneTable& step) {
  // Each entry is pushed through `step`, so later steps act on earlier output. For example,
  // brightness +10 (offset 25) followed by a contrast table sends entry 100 to contrast[125].
  for (auto& value : table) value = step[value];
}

}  // namespace

ChannelTables ColorAdjustTables(const settings::ColorSettings& color) {
  ChannelTables tables;
  if (color.brightness != 0) {
    const int offset = BrightnessOffset(color.brightness);
    ToneTable step{};
    for (int i = 0; i < 256; ++i) step[i] = static_cast<std::uint8_t>(std::clamp(i + offset, 0, 255));
    Then(tables.red, step);
    Then(tables.green, step);
    Then(tables.blue, step);
  }
  if (color.contrast != 0) {
    const ToneTable step = ContrastTable(color.contrast);
    Then(tables.red, step);
    Then(tables.green, step);
    Then(tables.blue, step);
  }
  ToneTable* const channels[3] = {&tables.red, &tables.green, &tables.blue};
  for (std::size_t c = 0; c < 3; ++c) {
    if (color.gamma[c] != kNeutralGamma) Then(*channels[c], GammaTable(color.gamma[c]));
  }
  // Balance of channel c: its own plus table, the others' minus table.
  for (std::size_t c = 0; c < 3; ++c) {
    if (color.hue[c] == 0) continue;
    const BalanceTables balance = BalanceTablesFor(color.hue[c]);
    for (std::size_t other = 0; other < 3; ++other) {
      // Balance of channel c raises c through `plus` and lowers the other two through `minus`.
      // With several nonzero hues, each channel receives every one of these tables in turn.
      Then(*channels[other], other == c ? balance.plus : balance.minus);
    }
  }
  return tables;
}

bool ApplyColorAdjust(const settings::ColorSettings& color, const RgbPlanes& planes) {
  const auto length = CommonLength(planes);
  if (!length) return false;
  ApplyChannelTables(ColorAdjustTables(color), planes, *length);
  return true;
}

void ApplyColorAdjustBgr(const settings::ColorSettings& color, std::span<std::uint8_t> bgrPixels) {
  ApplyChannelTablesBgr(ColorAdjustTables(color), bgrPixels);
}

}  // namespace zk::image
