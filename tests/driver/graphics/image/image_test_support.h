// Planes, bitmaps and files for the image tests, all made at test time.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/image/bitmap_headers.h"
#include "driver/graphics/image/byte_source.h"
#include "driver/graphics/image/grey.h"
#include "driver/graphics/image/planes.h"
#include "platform/sysroot/sysroot.h"

namespace zk::image::test {

using Bytes = std::vector<std::uint8_t>;

// Names parameterised cases by their `name` member.
struct ByName {
  // Returns the case's `name` as the test-name suffix, so every parameter struct used with it
  // needs a `name` member; gtest accepts only letters, digits and underscores there, which is why
  // the case names below use underscores.
  template <class Param>
  std::string operator()(const ::testing::TestParamInfo<Param>& param) const {
    return param.param.name;
  }
};

// A whole plane of kPlaneBytes bytes, all set to `fill`; the default of zero gives a blank plane,
// so any nonzero byte afterwards was drawn by the code under test.
inline Bytes Plane(std::uint8_t fill = 0) { return Bytes(kPlaneBytes, fill); }

// A repeatable pseudo-random plane (xorshift).
inline Bytes NoisePlane(std::uint32_t seed) {
  Bytes plane(kPlaneBytes);
  // For seed 0 the +1 starts the state at 1 rather than 0; a zero state would make the xorshift
  // steps yield only zero bytes.
  std::uint32_t x = seed * 2654435761u + 1;
  for (auto& b : plane) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    // Each byte is the top 8 bits of the new state, so the same seed always yields the same plane.
    b = static_cast<std::uint8_t>(x >> 24);
  }
  return plane;
}

// Planes are row-major with kPlaneRowBytes bytes per row and one byte per pixel; callers keep row
// and column inside the plane.
inline std::uint8_t At(const Bytes& plane, std::size_t row, std::size_t column) {
  return plane[row * kPlaneRowBytes + column];
}

// Writes a file at a Windows path of the test's sysroot, creating folders.
inline std::filesystem::path WriteFile(std::u16string_view windowsPath, std::span<const std::uint8_t> bytes) {
  // The Windows path is mapped into the test's temporary sysroot; the result is an optional, and
  // the EXPECT records a failure when the path doesn't map.
  const auto host = sysroot::HostPath(windowsPath);
  EXPECT_TRUE(host.has_value());
  // Creates every missing folder on the way, so tests can write to nested Windows folders without
  // preparing them.
  std::filesystem::create_directories(host->parent_path());
  // Binary mode avoids newline translation, and trunc makes a second write to the same path
  // replace the earlier contents entirely, as the security pattern test relies on.
  std::ofstream out(*host, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // The host path is returned so callers can change the file afterwards, for example grow it with
  // resize_file.
  return *host;
}

// Writes the characters as raw bytes with no terminator; a string_view built with an explicit
// length, such as the six-byte "LUT24\0", keeps its embedded NUL.
inline std::filesystem::path WriteFile(std::u16string_view windowsPath, std::string_view text) {
  return WriteFile(windowsPath, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

// A bitmap file. `pixel(x, y)` gives, for displayed row y (top = 0), a
// colour-table index at 1, 4 and 8 bits, the 16-bit word at 16 bits, and a
// 0x00BBGGRR colour at 24 and 32 bits. Rows are stored bottom-up, padded.
struct BitmapShape {
  std::int32_t width = 1;
  std::int32_t height = 1;
  // Bit depth written to the header; 1, 4, 8 and 16 are packed as described above, and any other
  // value takes the three-byte colour path in MakeBitmap.
  std::uint16_t bits = 24;
  // Written as the colour table straight after the headers, four bytes per entry; it is empty for
  // direct-colour bitmaps.
  std::vector<Rgb> palette;
  std::function<std::uint32_t(int x, int y)> pixel = [](int, int) { return 0u; };
  // Only the declared value changes: MakeBitmap always places the colour table right after
  // kBitmapHeadersBytes, whatever size is declared here.
  std::uint32_t headerSize = kBitmapInfoHeaderBytes;
  // Written as given, not derived from the palette, so tests can declare a count that differs from
  // the table.
  std::uint32_t coloursUsed = 0;
};

inline Bytes MakeBitmap(const BitmapShape& shape) {
  // Each stored row is padded to a multiple of 4 bytes; width 3 at 24 bits gives (72 + 31) / 32 *
  // 4 = 12 bytes, 9 of pixels and 3 of padding.
  const std::uint64_t rowLength = (static_cast<std::uint64_t>(shape.width) * shape.bits + 31) / 32 * 4;
  // Pixels start right after the headers and the colour table; a two-entry palette puts them at
  // kBitmapHeadersBytes + 8.
  const std::uint32_t pixelOffset = static_cast<std::uint32_t>(kBitmapHeadersBytes + 4 * shape.palette.size());
  Bytes file;
  const auto append = [&file](std::span<const std::uint8_t> part) { file.insert(file.end(), part.begin(), part.end()); };
  // A negative height marks a top-down bitmap; the row count is its magnitude either way.
  const std::uint64_t rows = shape.height < 0 ? -static_cast<std::int64_t>(shape.height) : shape.height;
  append(EncodeBitmapFileHeader({.signature = kBitmapSignature,
                                 .fileSize = static_cast<std::uint32_t>(pixelOffset + rowLength * rows),
                                 .pixelOffset = pixelOffset}));
  append(EncodeBitmapInfoHeader({.headerSize = shape.headerSize, .width = shape.width, .height = shape.height,
                                 .planes = 1, .bitsPerPixel = shape.bits, .coloursUsed = shape.coloursUsed}));
  // Colour table entries are stored blue, green, red, then a zero byte.
  for (const Rgb& c : shape.palette) append(std::array<std::uint8_t, 4>{c.blue, c.green, c.red, 0});
  for (std::uint64_t stored = 0; stored < rows; ++stored) {
    // Bottom-up storage: with height 2, stored row 0 holds displayed row 1. For negative heights
    // stored order equals displayed order.
    const int y = shape.height < 0 ? static_cast<int>(stored) : static_cast<int>(rows - 1 - stored);
    Bytes row(rowLength, 0);
    for (int x = 0; x < shape.width; ++x) {
      const std::uint32_t v = shape.pixel(x, y);
      switch (shape.bits) {
        // Rows start zeroed and bits are ORed in, with the most significant bit first: x = 9 sets
        // bit 6 of byte 1.
        case 1: row[x / 8] |= static_cast<std::uint8_t>((v & 1) << (7 - x % 8)); break;
        // Even columns take the high nibble, odd ones the low.
        case 4: row[x / 2] |= static_cast<std::uint8_t>((v & 15) << (x % 2 ? 0 : 4)); break;
        case 8: row[x] = static_cast<std::uint8_t>(v); break;
        // The 16-bit word is stored little-endian, low byte first.
        case 16: row[2 * x] = static_cast<std::uint8_t>(v); row[2 * x + 1] = static_cast<std::uint8_t>(v >> 8); break;
        default: {
          // 24- and 32-bit pixels are stored blue, green, red at x * (bits / 8); the fourth byte
          // of a 32-bit pixel stays 0.
          const std::size_t at = static_cast<std::size_t>(x) * (shape.bits / 8);
          const Rgb c = RgbFromColorRef(v);
          row[at] = c.blue;
          row[at + 1] = c.green;
          row[at + 2] = c.red;
        }
      }
    }
    append(row);
  }
  return file;
}

// A source whose reads fail from a given offset on, or that claims more
// bytes than it gives.
class FaultySource final : public ByteSource {
 public:
  FaultySource(Bytes bytes, std::uint64_t failFrom, std::uint64_t claimedSize)
      : bytes_(std::move(bytes)), failFrom_(failFrom), claimedSize_(claimedSize) {}
  // Reports the real size, so size checks pass and only the reads fail.
  static FaultySource FailingFrom(Bytes bytes, std::uint64_t offset) {
    const std::uint64_t size = bytes.size();
    return FaultySource(std::move(bytes), offset, size);
  }
  // Reads never fail by offset, but Size reports `size` even when fewer bytes are held.
  static FaultySource Claiming(Bytes bytes, std::uint64_t size) {
    return FaultySource(std::move(bytes), UINT64_MAX, size);
  }
  std::uint64_t Size() const override { return claimedSize_; }
  std::optional<std::size_t> ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) override {
    // A read fails when its end passes failFrom_: with failFrom_ 50, a 50-byte read at offset 0
    // succeeds and a 51-byte one fails.
    if (offset + out.size() > failFrom_) return std::nullopt;
    // Reads that pass are answered by a MemorySource over the held bytes, so short data is handled
    // as MemorySource handles it.
    return MemorySource(bytes_).ReadAt(offset, out);
  }

 private:
  Bytes bytes_;
  std::uint64_t failFrom_;
  std::uint64_t claimedSize_;
};

}  // namespace zk::image::test
