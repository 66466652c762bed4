// The 256-entry tables of the colour adjustment and the black gamma. Their
// constants and rounding are the printed colours: the driver's pages and the
// user interface's colour preview must build them exactly alike.
#pragma once

#include <array>
#include <cstdint>

namespace zk::image {

using ToneTable = std::array<std::uint8_t, 256>;

ToneTable IdentityTable();

// The brightness offset: brightness clamped to -100..100, times 255 / 100,
// truncated toward zero.
int BrightnessOffset(std::int64_t brightness);

// The contrast curve; -100 and below, and 100 and above, are two-level.
ToneTable ContrastTable(std::int64_t contrast);

// The gamma curve of a gamma in tenths (10 = 1.0, no change).
ToneTable GammaTable(std::int64_t gammaTenths);

// The balance of one channel, -100..100: `plus` for the channel itself,
// `minus` for the other two.
struct BalanceTables {
  ToneTable plus;
  ToneTable minus;
};
BalanceTables BalanceTablesFor(std::int64_t balance);

}  // namespace zk::image
