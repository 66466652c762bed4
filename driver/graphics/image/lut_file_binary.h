// The binary form of a look-up-table file: "LUT24" and a zero byte, ten bytes
// not read, then 16,777,216 entries of three bytes (yellow, magenta, cyan),
// the entry for input (Y, M, C) at index Y * 65,536 + M * 256 + C; an
// optional 256-byte trailer, not read.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "driver/graphics/image/byte_source.h"
#include "driver/graphics/image/planes.h"
#include "printeraccess/common/result_code.h"

namespace zk::image {

inline constexpr std::array<std::uint8_t, 6> kBinaryLutMagic{'L', 'U', 'T', '2', '4', 0};
inline constexpr std::size_t kBinaryLutHeaderBytes = 16;
inline constexpr std::size_t kBinaryLutEntries = std::size_t{1} << 24;
inline constexpr std::size_t kBinaryLutTableBytes = 3 * kBinaryLutEntries;
inline constexpr std::size_t kBinaryLutTrailerBytes = 256;
inline constexpr std::uint64_t kBinaryLutFileBytes = kBinaryLutHeaderBytes + kBinaryLutTableBytes;
inline constexpr std::uint64_t kBinaryLutFileBytesWithTrailer = kBinaryLutFileBytes + kBinaryLutTrailerBytes;
static_assert(kBinaryLutFileBytes == 50'331'664 && kBinaryLutFileBytesWithTrailer == 50'331'920);

using BinaryLutTable = std::span<const std::uint8_t, kBinaryLutTableBytes>;

// Checks the size and the first bytes, allocates and reads the table:
// ERR_LUT_FORMAT, ERR_LUT_MEMORY or ERR_LUT_READ; 0 with `table` filled.
ResultCode ReadBinaryLut(ByteSource& file, std::span<const std::uint8_t, kBinaryLutHeaderBytes> head,
                         std::unique_ptr<std::uint8_t[]>& table);

// Every dot's yellow, magenta and cyan through the table; black is not
// changed. The caller has checked the planes.
void ApplyBinaryLut(BinaryLutTable table, const CmykPlanes& planes, std::size_t length);

}  // namespace zk::image
