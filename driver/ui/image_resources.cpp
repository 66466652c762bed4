// The module's images, listed for the window model by id (see
// platform/windows/images.h): the Setup page's orientation icons, 32 pixels
// square, drawn for this driver (images/*.ico).
#include "driver/ui/page_controls.h"
#include "platform/windows/images.h"

#include <algorithm>
#include <array>

namespace zk::embedded {
extern const std::span<const std::uint8_t> kPortraitIconFile;
extern const std::span<const std::uint8_t> kLandscapeIconFile;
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
};

}  // namespace

extern "C" __attribute__((visibility("default"))) const BYTE* ZkImageResource(UINT type, WORD id, DWORD* size) {
  const auto found = std::find_if(kImages.begin(), kImages.end(),
                                  [&](const ImageEntry& e) { return e.type == type && e.id == id; });
  if (found == kImages.end() || size == nullptr) return nullptr;
  *size = static_cast<DWORD>(found->bytes->size());
  return found->bytes->data();
}
