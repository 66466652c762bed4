/*
 * Loads the binary table after checking the exact file size and the magic bytes, then maps each
 * dot's yellow, magenta and cyan together through one three-byte entry.
 */
#include "driver/graphics/image/lut_file_binary.h"

#include <algorithm>

#include "spoolstream/spool_record.h"

namespace zk::image {

ResultCode ReadBinaryLut(ByteSource& file, std::span<const std::uint8_t, kBinaryLutHeaderBytes> head,
                         std::unique_ptr<std::uint8_t[]>& table) {
  const std::uint64_t size = file.Size();
  // Only 50,331,664 or 50,331,920 bytes are accepted.
  if (size != kBinaryLutFileBytes && size != kBinaryLutFileBytesWithTrailer) return spool::ERR_LUT_FORMAT;
  if (!std::equal(kBinaryLutMagic.begin(), kBinaryLutMagic.end(), head.begin())) return spool::ERR_LUT_FORMAT;
  auto buffer = TryAllocate(kBinaryLutTableBytes);
  if (!buffer) return spool::ERR_LUT_MEMORY;
  const auto got = file.ReadAt(kBinaryLutHeaderBytes, std::span(buffer.get(), kBinaryLutTableBytes));
  if (!got) return spool::ERR_LUT_READ;
  // A short read means the file is shorter than its size claimed, and it is reported as a format
  // error.
  if (*got != kBinaryLutTableBytes) return spool::ERR_LUT_FORMAT;
  // `table` is set only on success, so the caller's pointer stays empty on any error.
  table = std::move(buffer);
  return kResultSuccess;
}

void ApplyBinaryLut(BinaryLutTable table, const CmykPlanes& planes, std::size_t length) {
  std::uint8_t* const cyan = planes.cyan.data();
  std::uint8_t* const magenta = planes.magenta.data();
  std::uint8_t* const yellow = planes.yellow.data();
  for (std::size_t i = 0; i < length; ++i) {
    // For example, Y=1, M=2, C=3 gives index 66,051, whose entry starts at byte 198,153. The
    // largest index, 16,777,215, still ends inside the table.
    const std::size_t index = (std::size_t{yellow[i]} << 16) | (std::size_t{magenta[i]} << 8) | cyan[i];
    const std::uint8_t* const entry = table.data() + 3 * index;
    yellow[i] = entry[0];
    magenta[i] = entry[1];
    cyan[i] = entry[2];
  }
}

}  // namespace zk::image
