// Arbitrary bytes as the picture files a program loads (LR_LOADFROMFILE):
// an icon file at a size chosen by the first byte, and a bitmap file. A
// decoded picture has as many pixels as it says.
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/windows/bmp_frame.h"
#include "platform/windows/ico_frame.h"

namespace {

void Check(const std::optional<zk::windows::PictureFrame>& picture) {
  if (!picture) return;
  if (picture->width <= 0 || picture->height <= 0 ||
      picture->rgba.size() != static_cast<std::size_t>(picture->width) * picture->height * 4) {
    __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::span<const std::uint8_t> file(data + 1, size - 1);
  Check(zk::windows::DecodeIcon(file, data[0] % 65));
  Check(zk::windows::DecodeBmp(file));
  return 0;
}
