#include "platform/windows/bmp_frame.h"

#include "platform/image/bitmap_headers.h"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <span>
#include <vector>

namespace zk::windows {
namespace {

constexpr std::uint32_t kUncompressed = 0;
constexpr std::int64_t kMostPixels = 16LL * 1024 * 1024;

}  // namespace

std::optional<PictureFrame> DecodeBmpFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  if (bytes.size() < image::kBitmapHeadersBytes) return std::nullopt;
  const std::span<const std::uint8_t> all(bytes);
  const auto fileHeader = image::DecodeBitmapFileHeader(all.first<image::kBitmapFileHeaderBytes>());
  const auto info = image::DecodeBitmapInfoHeader(
      all.subspan(image::kBitmapFileHeaderBytes).first<image::kBitmapInfoHeaderBytes>());
  const std::int64_t width = info.width, height = info.height < 0 ? -std::int64_t{info.height} : info.height;
  const int bits = info.bitsPerPixel;
  if (fileHeader.signature != image::kBitmapSignature || info.headerSize < image::kBitmapInfoHeaderBytes ||
      info.compression != kUncompressed || width <= 0 || height <= 0 || width * height > kMostPixels ||
      (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)) {
    return std::nullopt;
  }
  // The palette follows the headers: four bytes an entry, blue first.
  const std::size_t paletteAt = image::kBitmapFileHeaderBytes + info.headerSize;
  const std::size_t entries = bits > 8 ? 0 : info.coloursUsed != 0 ? info.coloursUsed : (std::size_t{1} << bits);
  if (entries > 256 || paletteAt + entries * 4 > bytes.size()) return std::nullopt;
  const std::size_t stride = static_cast<std::size_t>((width * bits + 31) / 32 * 4);
  if (fileHeader.pixelOffset > bytes.size() || stride * static_cast<std::size_t>(height) > bytes.size() - fileHeader.pixelOffset) {
    return std::nullopt;
  }
  PictureFrame frame{static_cast<int>(width), static_cast<int>(height), {}, 0};
  frame.rgba.resize(static_cast<std::size_t>(width * height) * 4);
  for (std::int64_t y = 0; y < height; ++y) {
    // Rows are stored bottom-up unless the height is negative.
    const std::int64_t stored = info.height < 0 ? y : height - 1 - y;
    const std::uint8_t* row = &bytes[fileHeader.pixelOffset + static_cast<std::size_t>(stored) * stride];
    for (std::int64_t x = 0; x < width; ++x) {
      std::uint8_t* out = &frame.rgba[static_cast<std::size_t>(y * width + x) * 4];
      const std::uint8_t* colour = nullptr;
      if (bits >= 24) {
        colour = row + x * (bits / 8);
      } else {
        const std::int64_t bit = x * bits;
        const int index = (row[bit / 8] >> (8 - bits - bit % 8)) & ((1 << bits) - 1);
        if (static_cast<std::size_t>(index) >= entries) continue;  // left undrawn
        colour = &bytes[paletteAt + static_cast<std::size_t>(index) * 4];
      }
      out[0] = colour[2];
      out[1] = colour[1];
      out[2] = colour[0];
      out[3] = 255;
    }
  }
  return frame;
}

}  // namespace zk::windows
