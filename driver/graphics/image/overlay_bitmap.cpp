#include "driver/graphics/image/overlay_bitmap.h"

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "driver/graphics/image/grey.h"
#include "spoolstream/spool_record.h"

namespace zk::image {
namespace {

using spool::ERR_UV_FORMAT;
using spool::ERR_UV_MEMORY;
using spool::ERR_UV_READ;

constexpr std::uint64_t kColourTableOffset = kBitmapHeadersBytes;
constexpr std::uint64_t kColourTableEntryBytes = 4;  // blue, green, red, spare

// The pixel data: from the pixel-data offset to the real end of the file.
class PixelData {
 public:
  ResultCode Read(ByteSource& file, std::uint64_t offset) {
    const std::uint64_t size = file.Size();
    if (offset > size) return ERR_UV_FORMAT;
    const auto length = static_cast<std::size_t>(size - offset);
    buffer_ = TryAllocate(length);
    if (!buffer_) return ERR_UV_MEMORY;
    const auto got = file.ReadAt(offset, std::span(buffer_.get(), length));
    if (!got) return ERR_UV_READ;
    bytes_ = std::span<const std::uint8_t>(buffer_.get(), *got);
    return kResultSuccess;
  }

  // The `count` bytes at byte `index` of stored row `row`; nullopt when any
  // of them lies outside the data. 64-bit throughout, without overflow: the
  // row start is checked by division before it is multiplied out.
  std::optional<std::span<const std::uint8_t>> At(std::uint64_t row, std::uint64_t rowLength,
                                                  std::uint64_t index, std::uint64_t count) const {
    const std::uint64_t size = bytes_.size();
    if (rowLength != 0 && row > size / rowLength) return std::nullopt;
    const std::uint64_t offset = row * rowLength + index;  // <= size + index
    if (offset > size || count > size - offset) return std::nullopt;
    return bytes_.subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(count));
  }

 private:
  std::unique_ptr<std::uint8_t[]> buffer_;
  std::span<const std::uint8_t> bytes_;
};

// Rows padded to a multiple of four bytes; 0 for a width that draws nothing.
std::uint64_t RowLength(std::int32_t width, std::uint16_t bitsPerPixel) {
  if (width <= 0) return 0;
  return (static_cast<std::uint64_t>(width) * bitsPerPixel + 31) / 32 * 4;
}

// The bitmap pixels that land on the page: rows [rowBegin, rowEnd) and
// columns [colBegin, colEnd), displayed rows counted from the top.
struct VisiblePart {
  std::int64_t rowBegin = 0;
  std::int64_t rowEnd = 0;
  std::int64_t colBegin = 0;
  std::int64_t colEnd = 0;
};

VisiblePart Visible(const BitmapInfoHeader& info, const OverlayPlacement& at) {
  const PageSize page = PageSizeOf(at.orientation);
  VisiblePart part;
  part.rowBegin = std::max<std::int64_t>(0, -std::int64_t{at.y});
  part.rowEnd = std::min<std::int64_t>(info.height, page.height - at.y);
  part.colBegin = std::max<std::int64_t>(0, -std::int64_t{at.x});
  part.colEnd = std::min<std::int64_t>(info.width, page.width - at.x);
  return part;
}

// Calls pixel(storedRow, column) for every visible pixel, row by row from the
// top; it answers the value to write, or nullopt to end the bitmap with
// ERR_UV_FORMAT. Positions past the plane's length are skipped.
template <class PixelValue>
ResultCode DrawVisible(const BitmapInfoHeader& info, const OverlayPlacement& at, PlaneSpan overlay,
                       PixelValue&& pixel) {
  const VisiblePart part = Visible(info, at);
  for (std::int64_t r = part.rowBegin; r < part.rowEnd; ++r) {
    const auto storedRow = static_cast<std::uint64_t>(info.height - 1 - r);  // bottom-up rows
    for (std::int64_t c = part.colBegin; c < part.colEnd; ++c) {
      const std::optional<std::uint8_t> value = pixel(storedRow, static_cast<std::uint64_t>(c));
      if (!value) return ERR_UV_FORMAT;
      const auto position = PagePixelToPlane(at.orientation, at.x + c, at.y + r);
      if (position && *position < overlay.size()) overlay[*position] = *value;
    }
  }
  return kResultSuccess;
}

std::uint8_t OverlayLevel(Rgb colour, Rgb noPrint) { return colour == noPrint ? 0 : GreyLevel(colour); }

bool IsDirectColourDepth(unsigned bits) { return bits == 16 || bits == 24 || bits == 32; }
bool IsPaletteDepth(unsigned bits) { return bits == 1 || bits == 4 || bits == 8; }

}  // namespace

ResultCode ReadBitmapHeaders(ByteSource& file, BitmapHeaders& headers) {
  std::array<std::uint8_t, kBitmapFileHeaderBytes> fileHeader{};
  auto got = file.ReadAt(0, fileHeader);
  if (!got) return ERR_UV_READ;
  if (*got < fileHeader.size()) return ERR_UV_FORMAT;
  headers.file = DecodeBitmapFileHeader(fileHeader);
  if (headers.file.signature != kBitmapSignature) return ERR_UV_FORMAT;

  std::array<std::uint8_t, kBitmapInfoHeaderBytes> infoHeader{};
  got = file.ReadAt(kBitmapFileHeaderBytes, infoHeader);
  if (!got) return ERR_UV_READ;
  if (*got < infoHeader.size()) return ERR_UV_FORMAT;
  headers.info = DecodeBitmapInfoHeader(infoHeader);
  return kResultSuccess;
}

ResultCode ReadDirectColourBitmap(ByteSource& file, const BitmapHeaders& headers,
                                  const OverlayPlacement& placement, PlaneSpan overlay) {
  const BitmapInfoHeader& info = headers.info;
  if (!IsDirectColourDepth(info.bitsPerPixel)) return kResultSuccess;
  PixelData data;
  if (const ResultCode code = data.Read(file, headers.file.pixelOffset); code != kResultSuccess) return code;
  const std::uint64_t bytesPerPixel = info.bitsPerPixel / 8u;
  const std::uint64_t rowLength = RowLength(info.width, info.bitsPerPixel);
  const Rgb noPrint = RgbFromColorRef(placement.noPrintColor);
  return DrawVisible(info, placement, overlay,
                     [&](std::uint64_t row, std::uint64_t column) -> std::optional<std::uint8_t> {
                       const auto bytes = data.At(row, rowLength, column * bytesPerPixel, bytesPerPixel);
                       if (!bytes) return std::nullopt;
                       const auto& p = *bytes;
                       Rgb colour;
                       if (bytesPerPixel == 2) {
                         const unsigned word = p[0] | (p[1] << 8u);
                         const auto scale = [](unsigned five) {
                           return static_cast<std::uint8_t>((five & 0x1Fu) * 255u / 31u);
                         };
                         colour = {scale(word >> 10), scale(word >> 5), scale(word)};
                       } else {
                         colour = {p[2], p[1], p[0]};
                       }
                       return OverlayLevel(colour, noPrint);
                     });
}

ResultCode ReadPaletteBitmap(ByteSource& file, const BitmapHeaders& headers,
                             const OverlayPlacement& placement, PlaneSpan overlay) {
  const BitmapInfoHeader& info = headers.info;
  if (!IsPaletteDepth(info.bitsPerPixel)) return kResultSuccess;
  if (info.headerSize != kBitmapInfoHeaderBytes) return ERR_UV_FORMAT;
  const std::uint64_t pixelOffset = headers.file.pixelOffset;
  if (pixelOffset < kColourTableOffset || pixelOffset > file.Size()) return ERR_UV_FORMAT;

  // The colour table fills the bytes between the headers and the pixel data;
  // only the entries a pixel can index are read.
  const std::uint64_t entries = std::min<std::uint64_t>(
      (pixelOffset - kColourTableOffset) / kColourTableEntryBytes, std::uint64_t{1} << info.bitsPerPixel);
  const auto tableBytes = static_cast<std::size_t>(entries * kColourTableEntryBytes);
  const auto table = TryAllocate(tableBytes);
  if (!table) return ERR_UV_MEMORY;
  const auto got = file.ReadAt(kColourTableOffset, std::span(table.get(), tableBytes));
  if (!got) return ERR_UV_READ;
  // A file that shrank since its size was taken keeps only the entries read.
  const std::size_t usable = *got / kColourTableEntryBytes;
  std::vector<Rgb> colours(usable);
  for (std::size_t i = 0; i < usable; ++i) {
    const std::uint8_t* const e = table.get() + i * kColourTableEntryBytes;
    colours[i] = {e[2], e[1], e[0]};
  }

  const Rgb noPrint = RgbFromColorRef(placement.noPrintColor);
  std::vector<std::uint8_t> levels(usable);
  if (info.bitsPerPixel == 1) {
    // The white entry gives full overlay, the no-printing entry none; no
    // further no-printing test.
    constexpr Rgb kBlack{0, 0, 0};
    constexpr Rgb kWhite{255, 255, 255};
    const auto set = [&](std::size_t i, Rgb colour) {
      if (i < usable) colours[i] = colour;
    };
    if (usable > 0 && colours[0] == noPrint) {
      set(0, kBlack);
      set(1, kWhite);
    } else if (usable > 1 && colours[1] == noPrint) {
      set(0, kWhite);
      set(1, kBlack);
    }
    for (std::size_t i = 0; i < usable; ++i) levels[i] = GreyLevel(colours[i]);
  } else {
    for (std::size_t i = 0; i < usable; ++i) levels[i] = OverlayLevel(colours[i], noPrint);
  }

  PixelData data;
  if (const ResultCode code = data.Read(file, pixelOffset); code != kResultSuccess) return code;
  const unsigned bits = info.bitsPerPixel;
  const std::uint64_t rowLength = RowLength(info.width, info.bitsPerPixel);
  return DrawVisible(info, placement, overlay,
                     [&](std::uint64_t row, std::uint64_t column) -> std::optional<std::uint8_t> {
                       const auto byte = data.At(row, rowLength, column * bits / 8, 1);
                       if (!byte) return std::nullopt;
                       const unsigned shift = 8 - bits - static_cast<unsigned>(column * bits % 8);
                       const std::size_t index = ((*byte)[0] >> shift) & ((1u << bits) - 1);
                       if (index >= usable) return std::nullopt;
                       return levels[index];
                     });
}

ResultCode DrawOverlayBitmap(ByteSource& file, const OverlayPlacement& placement, PlaneSpan overlay) {
  BitmapHeaders headers;
  if (const ResultCode code = ReadBitmapHeaders(file, headers); code != kResultSuccess) return code;
  const BitmapInfoHeader& info = headers.info;
  // The 12-byte core form keeps its fields elsewhere: not drawn.
  if (info.headerSize < kBitmapInfoHeaderBytes) return ERR_UV_FORMAT;
  if (info.coloursUsed == 0 && IsDirectColourDepth(info.bitsPerPixel)) {
    return ReadDirectColourBitmap(file, headers, placement, overlay);
  }
  if (IsPaletteDepth(info.bitsPerPixel)) return ReadPaletteBitmap(file, headers, placement, overlay);
  return kResultSuccess;
}

}  // namespace zk::image
