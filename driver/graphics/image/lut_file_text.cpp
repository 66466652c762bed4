/*
 * Parses a text table of four 256-entry curves from decimal values and runs each plane's dots
 * through its own curve. Unlike the binary form, the black plane is changed too.
 */
#include "driver/graphics/image/lut_file_text.h"


#include "driver/graphics/image/table_lookup.h"
#include "spoolstream/spool_record.h"

namespace zk::image {

TextLut ParseTextLut(std::span<const std::uint8_t> text) {
  TextLut lut;
  constexpr std::size_t kEntries = kTextLutCurves * 256;
  std::size_t stored = 0;
  // Each digit wraps at 256; "300," stores 44.
  std::uint8_t value = 0;  // arithmetic modulo 256
  for (const std::uint8_t byte : text) {
    // Bytes after the 1024th stored value are ignored.
    if (stored == kEntries) break;
    if (byte >= '0' && byte <= '9') {
      value = static_cast<std::uint8_t>(value * 10 + (byte - '0'));
    } else if (byte == ',' || byte == '\n') {
      // stored / 256 picks the curve and stored % 256 picks the entry; stored 300 is magenta entry
      // 44.
      lut.curves[stored / 256][stored % 256] = value;
      ++stored;
      value = 0;
    }
  }
  return lut;
}

ResultCode ReadTextLut(ByteSource& file, TextLut& lut) {
  const std::uint64_t size = file.Size();
  // The size is limited to 768..16,384 bytes.
  if (size < kTextLutMinBytes || size > kTextLutMaxBytes) return spool::ERR_LUT_FORMAT;
  const auto buffer = TryAllocate(static_cast<std::size_t>(size));
  if (!buffer) return spool::ERR_LUT_MEMORY;
  const std::span<std::uint8_t> bytes(buffer.get(), static_cast<std::size_t>(size));
  const auto got = file.ReadAt(0, bytes);
  if (!got) return spool::ERR_LUT_READ;
  // Only the bytes actually read are parsed; entries that get no value stay 0.
  lut = ParseTextLut(bytes.first(*got));
  return kResultSuccess;
}

void ApplyTextLut(const TextLut& lut, const CmykPlanes& planes, std::size_t length) {
  LookUpInPlace(lut.Curve(LutCurve::kYellow), planes.yellow.first(length));
  LookUpInPlace(lut.Curve(LutCurve::kMagenta), planes.magenta.first(length));
  LookUpInPlace(lut.Curve(LutCurve::kCyan), planes.cyan.first(length));
  LookUpInPlace(lut.Curve(LutCurve::kBlack), planes.black.first(length));
}

}  // namespace zk::image
