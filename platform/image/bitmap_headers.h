// The two headers at the start of a Windows bitmap file: the 14-byte file
// header and the 40-byte information header, little-endian.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/codec/little_endian.h"

namespace zk::image {

// A 2-byte signature followed by three 4-byte fields: 2 + 4 + 4 + 4 = 14.
inline constexpr std::size_t kBitmapFileHeaderBytes = 14;
// Two 2-byte fields and nine 4-byte fields: 2 × 2 + 9 × 4 = 40.
inline constexpr std::size_t kBitmapInfoHeaderBytes = 40;
// Both headers back to back fill the first 54 bytes.
inline constexpr std::size_t kBitmapHeadersBytes = kBitmapFileHeaderBytes + kBitmapInfoHeaderBytes;
// Read little-endian, the bytes 0x42 then 0x4D give this value.
inline constexpr std::uint16_t kBitmapSignature = 0x4D42;  // "BM"

// Each field's byte offset in the file is the constant of the matching name. The struct itself may
// hold padding, so it is read and written only through the functions below, never copied as raw
// bytes.
struct BitmapFileHeader {
  static constexpr std::size_t kSignatureOffset = 0;
  static constexpr std::size_t kFileSizeOffset = 2;
  static constexpr std::size_t kReservedOffset = 6;
  static constexpr std::size_t kPixelOffsetOffset = 10;

  std::uint16_t signature = 0;
  std::uint32_t fileSize = 0;  // as written; the readers use the real size
  std::uint32_t reserved = 0;
  std::uint32_t pixelOffset = 0;
};
// The last field is 4 bytes, so it must end exactly at the header size. A shifted offset stops the
// build.
static_assert(BitmapFileHeader::kPixelOffsetOffset + 4 == kBitmapFileHeaderBytes);

// The offsets run without gaps: three 4-byte fields, two 2-byte fields at 12 and 14, then six
// 4-byte fields from 16.
struct BitmapInfoHeader {
  static constexpr std::size_t kHeaderSizeOffset = 0;
  static constexpr std::size_t kWidthOffset = 4;
  static constexpr std::size_t kHeightOffset = 8;
  static constexpr std::size_t kPlanesOffset = 12;
  static constexpr std::size_t kBitsPerPixelOffset = 14;
  static constexpr std::size_t kCompressionOffset = 16;
  static constexpr std::size_t kImageSizeOffset = 20;
  static constexpr std::size_t kXResolutionOffset = 24;
  static constexpr std::size_t kYResolutionOffset = 28;
  static constexpr std::size_t kColoursUsedOffset = 32;
  static constexpr std::size_t kColoursImportantOffset = 36;

  std::uint32_t headerSize = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;  // negative for rows stored top-down
  std::uint16_t planes = 0;
  std::uint16_t bitsPerPixel = 0;
  std::uint32_t compression = 0;
  std::uint32_t imageSize = 0;
  std::int32_t xResolution = 0;
  std::int32_t yResolution = 0;
  std::uint32_t coloursUsed = 0;
  std::uint32_t coloursImportant = 0;
};
static_assert(BitmapInfoHeader::kColoursImportantOffset + 4 == kBitmapInfoHeaderBytes);

// The fixed-extent span makes a buffer of any other size a compile error, and constexpr lets the
// decode run in constant expressions.
constexpr BitmapFileHeader DecodeBitmapFileHeader(std::span<const std::uint8_t, kBitmapFileHeaderBytes> b) {
  using H = BitmapFileHeader;
  return {le::Load<std::uint16_t>(b, H::kSignatureOffset), le::Load<std::uint32_t>(b, H::kFileSizeOffset),
          le::Load<std::uint32_t>(b, H::kReservedOffset), le::Load<std::uint32_t>(b, H::kPixelOffsetOffset)};
}

// The array starts zeroed, and the four stores together cover all 14 bytes.
constexpr std::array<std::uint8_t, kBitmapFileHeaderBytes> EncodeBitmapFileHeader(const BitmapFileHeader& h) {
  using H = BitmapFileHeader;
  std::array<std::uint8_t, kBitmapFileHeaderBytes> b{};
  const std::span<std::uint8_t> s(b);
  le::Store(s, H::kSignatureOffset, h.signature);
  le::Store(s, H::kFileSizeOffset, h.fileSize);
  le::Store(s, H::kReservedOffset, h.reserved);
  le::Store(s, H::kPixelOffsetOffset, h.pixelOffset);
  return b;
}

// Width, height and the resolutions load as int32, so a negative height comes back negative.
constexpr BitmapInfoHeader DecodeBitmapInfoHeader(std::span<const std::uint8_t, kBitmapInfoHeaderBytes> b) {
  using H = BitmapInfoHeader;
  BitmapInfoHeader h;
  h.headerSize = le::Load<std::uint32_t>(b, H::kHeaderSizeOffset);
  h.width = le::Load<std::int32_t>(b, H::kWidthOffset);
  h.height = le::Load<std::int32_t>(b, H::kHeightOffset);
  h.planes = le::Load<std::uint16_t>(b, H::kPlanesOffset);
  h.bitsPerPixel = le::Load<std::uint16_t>(b, H::kBitsPerPixelOffset);
  h.compression = le::Load<std::uint32_t>(b, H::kCompressionOffset);
  h.imageSize = le::Load<std::uint32_t>(b, H::kImageSizeOffset);
  h.xResolution = le::Load<std::int32_t>(b, H::kXResolutionOffset);
  h.yResolution = le::Load<std::int32_t>(b, H::kYResolutionOffset);
  h.coloursUsed = le::Load<std::uint32_t>(b, H::kColoursUsedOffset);
  h.coloursImportant = le::Load<std::uint32_t>(b, H::kColoursImportantOffset);
  return h;
}

// Each store takes the field's own type, so the two 2-byte fields write two bytes and the rest
// write four, together covering all 40.
constexpr std::array<std::uint8_t, kBitmapInfoHeaderBytes> EncodeBitmapInfoHeader(const BitmapInfoHeader& h) {
  using H = BitmapInfoHeader;
  std::array<std::uint8_t, kBitmapInfoHeaderBytes> b{};
  const std::span<std::uint8_t> s(b);
  le::Store(s, H::kHeaderSizeOffset, h.headerSize);
  le::Store(s, H::kWidthOffset, h.width);
  le::Store(s, H::kHeightOffset, h.height);
  le::Store(s, H::kPlanesOffset, h.planes);
  le::Store(s, H::kBitsPerPixelOffset, h.bitsPerPixel);
  le::Store(s, H::kCompressionOffset, h.compression);
  le::Store(s, H::kImageSizeOffset, h.imageSize);
  le::Store(s, H::kXResolutionOffset, h.xResolution);
  le::Store(s, H::kYResolutionOffset, h.yResolution);
  le::Store(s, H::kColoursUsedOffset, h.coloursUsed);
  le::Store(s, H::kColoursImportantOffset, h.coloursImportant);
  return b;
}

}  // namespace zk::image
