// Arbitrary overlay bitmap files at arbitrary placements, drawn into a plane
// that is its own exact-size heap buffer, so that any write outside it is
// caught. Every file gives 0 or an overlay error code.
//
// Input: one byte of choices (bit 0 portrait, bit 1 placement at the extremes
// of the 32-bit range), x and y as 16-bit values, the no-printing colour in
// three bytes, then the file.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "driver/graphics/image/overlay_bitmap.h"
#include "spoolstream/spool_record.h"

namespace {

constexpr std::size_t kChoiceBytes = 8;

bool IsOverlayCode(zk::ResultCode code) {
  using namespace zk::spool;
  return code == zk::kResultSuccess || code == ERR_UV_OPEN || code == ERR_UV_FORMAT || code == ERR_UV_READ ||
         code == ERR_UV_MEMORY;
}

std::int32_t Coordinate(const std::uint8_t* p, bool extreme) {
  const auto value = static_cast<std::int16_t>(p[0] | (p[1] << 8));
  if (extreme) return value < 0 ? INT_MIN + (value & 0xFF) : INT_MAX - (value & 0xFF);
  return value % 1200;  // mostly on or near the page
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < kChoiceBytes) return 0;
  const bool extreme = (data[0] & 2) != 0;
  const zk::image::OverlayPlacement placement{
      .x = Coordinate(data + 1, extreme),
      .y = Coordinate(data + 3, extreme),
      .orientation = (data[0] & 1) ? zk::image::PageOrientation::kPortrait : zk::image::PageOrientation::kLandscape,
      .noPrintColor = static_cast<DWORD>(data[5] | (data[6] << 8) | (data[7] << 16)),
  };
  std::unique_ptr<std::uint8_t[]> plane(new std::uint8_t[zk::image::kPlaneBytes]());
  const zk::ResultCode code = zk::image::DrawOverlayBitmapBytes(
      std::span(data + kChoiceBytes, size - kChoiceBytes), placement,
      std::span<std::uint8_t>(plane.get(), zk::image::kPlaneBytes));
  if (!IsOverlayCode(code)) __builtin_trap();
  return 0;
}
