// The module's images, listed for the window model by id (see
// platform/windows/images.h), drawn for this driver: the Setup page's
// orientation icons, 32 pixels square (images/*.ico), and the Version
// page's picture of the printer, 80 pixels square (images/version.bmp).
#include "driver/ui/page_controls.h"
#include "platform/windows/images.h"

#include <algorithm>
#include <array>

namespace zk::embedded {
extern const std::span<const std::uint8_t> kPortraitIconFile;
extern const std::span<const std::uint8_t> kLandscapeIconFile;
extern const std::span<const std::uint8_t> kVersionBitmapFile;
}  // namespace zk::embedded

namespace {

struct ImageEntry {
  UINT type;
  int id;
  const std::span<const std::uint8_t>* bytes;
};

constexpr std::array kImages{
    ImageEntry{IMAGE_ICON, zk::ui::kPortraitIcon, &zk::embedded::kPortraitIconFile},
    ImageEntry{IMAGE_ICON, zk::ui::kLandscapeIcon, &zk::embedded::kLandscapeIconFile},
    ImageEntry{static_cast<UINT>(IMAGE_BITMAP), zk::ui::kVersionBitmap, &zk::embedded::kVersionBitmapFile},
};

}  // namespace

extern "C" __attribute__((visibility("default"))) const BYTE* ZkImageResource(UINT type, WORD id, DWORD* size) {
  const auto found = std::find_if(kImages.begin(), kImages.end(),
                                  [&](const ImageEntry& e) { return e.type == type && e.id == id; });
  if (found == kImages.end() || size == nullptr) return nullptr;
  *size = static_cast<DWORD>(found->bytes->size());
  return found->bytes->data();
}
