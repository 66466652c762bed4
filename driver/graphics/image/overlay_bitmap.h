// Overlay (UV) bitmap files drawn into the overlay plane: the grey of each
// pixel's colour, none where the colour is the side's no-printing colour.
//
// Everything is checked against the real file: the pixel-data offset, the
// rows and pixels inside the pixel data, the colour-table indices inside the
// colour table; sizes are 64-bit and buffers are sized from the file's real
// size. The placement is clipped to the page and the plane.
#pragma once

#include <cstdint>
#include <span>

#include "platform/image/bitmap_headers.h"
#include "driver/graphics/image/byte_source.h"
#include "driver/graphics/image/page_geometry.h"
#include "driver/graphics/image/planes.h"
#include "platform/win32/types.h"
#include "printeraccess/common/result_code.h"

namespace zk::image {

struct OverlayPlacement {
  std::int32_t x = 0;  // page pixel of the bitmap's top-left pixel
  std::int32_t y = 0;
  PageOrientation orientation = PageOrientation::kLandscape;
  DWORD noPrintColor = 0;  // 0x00BBGGRR
};

struct BitmapHeaders {
  BitmapFileHeader file;
  BitmapInfoHeader info;
};

// Reads both headers: ERR_UV_READ for a failed read, ERR_UV_FORMAT for a
// short header or a file that does not begin with "BM".
ResultCode ReadBitmapHeaders(ByteSource& file, BitmapHeaders& headers);

// 16, 24 and 32 bits per pixel.
ResultCode ReadDirectColourBitmap(ByteSource& file, const BitmapHeaders& headers,
                                  const OverlayPlacement& placement, PlaneSpan overlay);

// 1, 4 and 8 bits per pixel with a colour table; the information header must
// be the 40-byte form.
ResultCode ReadPaletteBitmap(ByteSource& file, const BitmapHeaders& headers,
                             const OverlayPlacement& placement, PlaneSpan overlay);

// One bitmap file: its headers, then the reader for its depth; a depth
// neither reader takes draws nothing and is no error, while a 12-byte core
// header (or any shorter one) is ERR_UV_FORMAT. 0 or an overlay error code;
// on an error the pixels drawn so far stay.
ResultCode DrawOverlayBitmap(ByteSource& file, const OverlayPlacement& placement, PlaneSpan overlay);

// The same over a file's bytes; the entry for tests and fuzzing.
inline ResultCode DrawOverlayBitmapBytes(std::span<const std::uint8_t> fileBytes,
                                         const OverlayPlacement& placement, PlaneSpan overlay) {
  MemorySource source(fileBytes);
  return DrawOverlayBitmap(source, placement, overlay);
}

}  // namespace zk::image
