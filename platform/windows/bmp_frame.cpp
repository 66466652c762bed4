/*
 * Decodes uncompressed bitmaps into top-down RGBA frames. DecodeRows does the shared work from an
 * information header onward, checking every offset against the buffer before reading. DecodeBmp
 * feeds it from a file header, passing the pixel offset the file names. DecodeIconDib feeds it
 * half the header's height, then replaces each pixel's alpha, either from the image's own alpha
 * channel or from the mask that follows the colour rows.
 */
#include "platform/windows/bmp_frame.h"

#include "platform/image/bitmap_headers.h"
#include "platform/posix/regular_file.h"

#include <algorithm>
#include <vector>

namespace zk::windows {
namespace {

constexpr std::uint32_t kUncompressed = 0;

// Rows are padded to whole 32-bit words. Three 24-bit pixels take 72 bits, rounded up to 96, which
// is 12 bytes; ten 1-bit pixels take 4 bytes.
std::size_t Stride(std::int64_t width, int bits) { return static_cast<std::size_t>((width * bits + 31) / 32 * 4); }

// The palette's entries: none above 8 bits a pixel, else as many as the
// header says, all the depth allows when it says 0.
std::size_t PaletteEntries(const image::BitmapInfoHeader& info) {
  const int bits = info.bitsPerPixel;
  // 1 << bits gives 2, 16 or 256 entries for the depths DecodeRows accepts. Any count above 256
  // can only come from coloursUsed, and DecodeRows rejects it.
  return bits > 8 ? 0 : info.coloursUsed != 0 ? info.coloursUsed : (std::size_t{1} << bits);
}

// The colour rows of a bitmap: `bytes` holds the information header at
// `infoAt`, its palette after it and the rows at `pixelsAt`; `height` rows
// are read (an icon's header counts its mask's too). Rows are stored
// bottom-up unless the header's height is negative. Alpha is 255 where a
// colour was drawn, 0 where a palette index has no entry.
std::optional<PictureFrame> DecodeRows(std::span<const std::uint8_t> bytes, std::size_t infoAt,
                                       std::optional<std::size_t> pixelsAt, std::int64_t height) {
  if (infoAt > bytes.size() || bytes.size() - infoAt < image::kBitmapInfoHeaderBytes) return std::nullopt;
  const auto info = image::DecodeBitmapInfoHeader(bytes.subspan(infoAt).first<image::kBitmapInfoHeaderBytes>());
  const std::int64_t width = info.width;
  const int bits = info.bitsPerPixel;
  // The pixel count is computed in 64 bits and capped by kMostPicturePixels before the RGBA buffer
  // is sized, which bounds the allocation.
  if (info.headerSize < image::kBitmapInfoHeaderBytes || info.compression != kUncompressed || width <= 0 ||
      height <= 0 || width * height > kMostPicturePixels || (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)) {
    return std::nullopt;
  }
  // The palette follows the header: four bytes an entry, blue first.
  const std::size_t paletteAt = infoAt + info.headerSize;
  const std::size_t entries = PaletteEntries(info);
  // Written as subtractions from bytes.size() so that adding an offset to a size cannot wrap
  // around.
  if (entries > 256 || paletteAt > bytes.size() || entries * 4 > bytes.size() - paletteAt) return std::nullopt;
  // A bitmap file names where its rows start; an icon's rows follow straight after the palette.
  const std::size_t rowsAt = pixelsAt.value_or(paletteAt + entries * 4);
  const std::size_t stride = Stride(width, bits);
  // Once every row is known to fit, the loops below index bytes without further checks.
  if (rowsAt > bytes.size() || stride * static_cast<std::size_t>(height) > bytes.size() - rowsAt) return std::nullopt;
  PictureFrame frame{static_cast<int>(width), static_cast<int>(height), {}, 0};
  frame.rgba.resize(static_cast<std::size_t>(width * height) * 4);
  for (std::int64_t y = 0; y < height; ++y) {
    // A positive height means the rows are stored bottom-up, so output row 0 comes from the last
    // stored row.
    const std::int64_t stored = info.height < 0 ? y : height - 1 - y;
    const std::uint8_t* row = &bytes[rowsAt + static_cast<std::size_t>(stored) * stride];
    for (std::int64_t x = 0; x < width; ++x) {
      std::uint8_t* out = &frame.rgba[static_cast<std::size_t>(y * width + x) * 4];
      const std::uint8_t* colour = nullptr;
      if (bits >= 24) {
        colour = row + x * (bits / 8);
      } else {
        const std::int64_t bit = x * bits;
        // Pixels are packed from the high bit down. At 4 bits, x=3 starts at bit 12, in byte 1,
        // shifted by 8-4-4=0, so it is the low nibble.
        const int index = (row[bit / 8] >> (8 - bits - bit % 8)) & ((1 << bits) - 1);
        // Such a pixel keeps the zeros from resize, so it comes out black and transparent.
        if (static_cast<std::size_t>(index) >= entries) continue;  // left undrawn
        colour = &bytes[paletteAt + static_cast<std::size_t>(index) * 4];
      }
      // Stored colours run blue, green, red and are swapped to RGB here; at 32 bits the fourth
      // stored byte is not read.
      out[0] = colour[2];
      out[1] = colour[1];
      out[2] = colour[0];
      out[3] = 255;
    }
  }
  return frame;
}

}  // namespace

std::optional<PictureFrame> DecodeBmp(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < image::kBitmapHeadersBytes) return std::nullopt;
  const auto fileHeader = image::DecodeBitmapFileHeader(bytes.first<image::kBitmapFileHeaderBytes>());
  const auto info = image::DecodeBitmapInfoHeader(
      bytes.subspan(image::kBitmapFileHeaderBytes).first<image::kBitmapInfoHeaderBytes>());
  if (fileHeader.signature != image::kBitmapSignature) return std::nullopt;
  // Only the magnitude is passed, because DecodeRows reads the sign from the header again to
  // choose the row order.
  const std::int64_t height = info.height < 0 ? -std::int64_t{info.height} : info.height;
  return DecodeRows(bytes, image::kBitmapFileHeaderBytes, fileHeader.pixelOffset, height);
}

std::optional<PictureFrame> DecodeBmpFile(const std::filesystem::path& file) {
  const auto bytes = posix::ReadRegularFile(file);
  if (!bytes) return std::nullopt;
  return DecodeBmp(std::span(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()));
}

std::optional<PictureFrame> DecodeIconDib(std::span<const std::uint8_t> dib) {
  if (dib.size() < image::kBitmapInfoHeaderBytes) return std::nullopt;
  const auto info = image::DecodeBitmapInfoHeader(dib.first<image::kBitmapInfoHeaderBytes>());
  // Colour and mask rows, bottom-up, the colour rows first.
  if (info.height <= 0 || info.height % 2 != 0 || info.width <= 0) return std::nullopt;
  // Only the colour rows; the mask's rows make up the other half of the header's height.
  const std::int64_t height = info.height / 2;
  auto frame = DecodeRows(dib, 0, std::nullopt, height);
  if (!frame) return std::nullopt;
  const int bits = info.bitsPerPixel;
  // The same offset DecodeRows used for the rows, since it was given no pixelsAt.
  const std::size_t colourAt = info.headerSize + PaletteEntries(info) * 4;
  const std::size_t maskAt = colourAt + Stride(info.width, bits) * static_cast<std::size_t>(height);
  const std::size_t maskStride = Stride(info.width, 1);
  // The mask may be missing or short; in that case no pixel is made transparent by it.
  const bool maskPresent = maskAt <= dib.size() && maskStride * static_cast<std::size_t>(height) <= dib.size() - maskAt;
  bool ownAlpha = false;
  // The image counts as carrying its own alpha only if some pixel's fourth byte is non-zero. An
  // all-zero channel would make the whole image invisible, so in that case the mask is used
  // instead.
  if (bits == 32) {
    for (std::int64_t y = 0; y < height && !ownAlpha; ++y) {
      // Needs no bounds check, because DecodeRows has already confirmed the colour rows fit.
      const std::uint8_t* row = &dib[colourAt + static_cast<std::size_t>(height - 1 - y) * Stride(info.width, 32)];
      for (std::int64_t x = 0; x < info.width && !ownAlpha; ++x) ownAlpha = row[x * 4 + 3] != 0;
    }
  }
  for (std::int64_t y = 0; y < height; ++y) {
    const std::size_t stored = static_cast<std::size_t>(height - 1 - y);
    for (std::int64_t x = 0; x < info.width; ++x) {
      std::uint8_t& alpha = frame->rgba[static_cast<std::size_t>(y * info.width + x) * 4 + 3];
      if (ownAlpha) {
        alpha = dib[colourAt + stored * Stride(info.width, 32) + static_cast<std::size_t>(x) * 4 + 3];
      } else if (maskPresent && ((dib[maskAt + stored * maskStride + static_cast<std::size_t>(x / 8)] >> (7 - x % 8)) & 1) != 0) {
        alpha = 0;
      }
    }
  }
  return frame;
}

}  // namespace zk::windows
