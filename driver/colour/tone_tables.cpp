/*
 * Computes the 256-entry tables the colour adjustment composes (identity, brightness, contrast,
 * gamma and balance), with each result kept within 0..255.
 */
#include "driver/colour/tone_tables.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zk::image {
namespace {

std::uint8_t ClampByte(std::int64_t value) {
  return static_cast<std::uint8_t>(std::clamp<std::int64_t>(value, 0, 255));
}

}  // namespace

ToneTable IdentityTable() {
  ToneTable table{};
  for (int i = 0; i < 256; ++i) table[i] = static_cast<std::uint8_t>(i);
  return table;
}

int BrightnessOffset(std::int64_t brightness) {
  // Multiplies before dividing and truncates toward zero: 50 gives 12750 / 100 = 127, and -50
  // gives -127.
  return static_cast<int>(std::clamp<std::int64_t>(brightness, -100, 100) * 255 / 100);
}

ToneTable ContrastTable(std::int64_t contrast) {
  ToneTable table{};
  if (contrast <= -100 || contrast >= 100) {
    const bool flat = contrast <= -100;
    for (int i = 0; i < 256; ++i) {
      table[i] = i < 128 ? (flat ? 127 : 0) : (flat ? 128 : 255);
    }
    return table;
  }
  // The curve is a line through (127.5, 127.5) at 45 degrees plus 0.45 per unit. Contrast 50 gives
  // a slope of about 2.41, so input 200 maps to 302.5 and clamps to 255.
  const double degrees = 45.0 + 0.45 * static_cast<double>(contrast);
  const double slope = std::tan(degrees * std::numbers::pi / 180.0);
  for (int i = 0; i < 256; ++i) {
    table[i] = ClampByte(static_cast<std::int64_t>(std::trunc((i - 127.5) * slope + 127.5)));
  }
  return table;
}

ToneTable GammaTable(std::int64_t gammaTenths) {
  // The exponent is taken in single precision, the curve in double.
  const float gamma = static_cast<float>(gammaTenths) / 10.0f;
  // A gamma of zero or below keeps exponent 1, an identity curve, while 2.0 gives 0.5.
  const float exponent = gamma <= 0.0f ? 1.0f : 1.0f / gamma;
  ToneTable table{};
  table[0] = 0;
  for (int i = 1; i < 256; ++i) {
    const double value = std::pow(i / 255.0, static_cast<double>(exponent)) * 255.0 + 0.5;
    table[i] = static_cast<std::uint8_t>(std::min(std::trunc(value), 255.0));
  }
  return table;
}

BalanceTables BalanceTablesFor(std::int64_t balance) {
  // Settings come from a stored record: keep the product in range of int64.
  const std::int64_t v = std::clamp<std::int64_t>(balance, INT32_MIN, INT32_MAX);
  BalanceTables tables{};
  for (std::int64_t i = 0; i < 256; ++i) {
    // The channel gains d and the others lose half of it. For example, balance 20 at i = 100 gives
    // d = 20, so plus is 120 and minus is 90.
    const std::int64_t d = std::clamp<std::int64_t>(i * v / 100, -255, 255);
    tables.plus[i] = ClampByte(i + d);
    tables.minus[i] = ClampByte(i - d / 2);
  }
  return tables;
}

}  // namespace zk::image
