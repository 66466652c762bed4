// The text form of a look-up-table file ("*.CSV", "*.LUT"): decimal values
// separated by commas or line feeds, four curves of 256 entries in the order
// yellow, magenta, cyan, black; entry i of a curve is the output for input i.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "driver/graphics/image/byte_source.h"
#include "driver/graphics/image/planes.h"
#include "driver/colour/tone_tables.h"
#include "printeraccess/common/result_code.h"

namespace zk::image {

inline constexpr std::uint64_t kTextLutMinBytes = 768;
inline constexpr std::uint64_t kTextLutMaxBytes = 16'384;

enum class LutCurve : std::size_t { kYellow = 0, kMagenta = 1, kCyan = 2, kBlack = 3 };
inline constexpr std::size_t kTextLutCurves = 4;

struct TextLut {
  std::array<ToneTable, kTextLutCurves> curves{};  // entries that get no value stay 0

  const ToneTable& Curve(LutCurve curve) const { return curves[static_cast<std::size_t>(curve)]; }
};

// Digits build a value modulo 256; a comma or line feed stores it into the
// next entry; every other byte is ignored. A value after the last separator
// is not stored; scanning stops once all 1024 entries are filled.
TextLut ParseTextLut(std::span<const std::uint8_t> text);

// Reads and parses a whole text file: ERR_LUT_FORMAT for a size outside
// 768..16,384 bytes, ERR_LUT_MEMORY, ERR_LUT_READ; 0 on success.
ResultCode ReadTextLut(ByteSource& file, TextLut& lut);

// Every dot through its curve; the caller has checked the planes.
void ApplyTextLut(const TextLut& lut, const CmykPlanes& planes, std::size_t length);

}  // namespace zk::image
