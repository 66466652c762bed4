/*
 * Picks one image out of an icon file's directory and hands its bytes to the bitmap decoder. The
 * six-byte header must hold 0 and type 1, and the entry count must fit in the bytes present. Each
 * 16-byte entry is scored by its width against the wanted size. The winner's length and offset are
 * bounds-checked before DecodeIconDib reads that slice.
 */
#include "platform/windows/ico_frame.h"

#include "platform/codec/little_endian.h"
#include "platform/windows/bmp_frame.h"

#include <cstdlib>

namespace zk::windows {
namespace {

constexpr std::size_t kDirectoryBytes = 6;
constexpr std::size_t kEntryBytes = 16;
constexpr std::uint16_t kIconType = 1;

}  // namespace

std::optional<PictureFrame> DecodeIcon(std::span<const std::uint8_t> bytes, int size) {
  if (bytes.size() < kDirectoryBytes || le::Load<std::uint16_t>(bytes, 0) != 0 ||
      le::Load<std::uint16_t>(bytes, 2) != kIconType) {
    return std::nullopt;
  }
  const std::size_t count = le::Load<std::uint16_t>(bytes, 4);
  // The header was checked above, so the subtraction cannot wrap; a count of 3 needs at least 6 +
  // 48 bytes.
  if (count == 0 || (bytes.size() - kDirectoryBytes) / kEntryBytes < count) return std::nullopt;
  std::size_t best = 0;
  int bestWidth = -1;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t at = kDirectoryBytes + i * kEntryBytes;
    const int width = bytes[at] == 0 ? 256 : bytes[at];  // 0 stands for 256
    // Example for size 32 with widths 16, 40 and 24: 16 is taken first, then 40 and 24 are both 8
    // away, so 40 wins on the tie.
    const bool better = bestWidth < 0 ||
                        (size <= 0 ? width > bestWidth
                                   : std::abs(width - size) < std::abs(bestWidth - size) ||
                                         (std::abs(width - size) == std::abs(bestWidth - size) && width > bestWidth));
    if (better) {
      best = at;
      bestWidth = width;
    }
  }
  const std::uint32_t length = le::Load<std::uint32_t>(bytes, best + 8);
  const std::uint32_t offset = le::Load<std::uint32_t>(bytes, best + 12);
  // Compared by subtraction, so offset plus length cannot overflow.
  if (offset > bytes.size() || length > bytes.size() - offset) return std::nullopt;
  return DecodeIconDib(bytes.subspan(offset, length));
}

}  // namespace zk::windows
