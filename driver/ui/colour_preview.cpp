/*
 * Runs the driver's colour adjustment in place over a copy of the preview's blue, green, red
 * pixels, and formats the texts shown by the gamma and dither edits.
 */
#include "driver/ui/colour_preview.h"

#include "driver/colour/colour_adjust.h"
#include "platform/text/utf.h"

#include <span>
#include <string>

namespace zk::ui {
namespace {

constexpr std::int32_t kDitherMiddle = 20;


}  // namespace

int AdjustPreviewPixels(const settings::ColorSettings& color, std::uint8_t* pixels, std::size_t count) {
  if (pixels == nullptr || count == 0) return 0;
  image::ApplyColorAdjustBgr(color, std::span<std::uint8_t>(pixels, count));
  return 1;
}

std::u16string GammaText(std::int32_t tenths) {
  // 15 tenths gives "1.5" and 10 gives "1.0".
  return text::Widen(std::to_string(tenths / 10) + "." + std::to_string(tenths % 10));
}

// Position 25 gives "5" and position 0 gives "-20".
std::u16string DitherText(std::int32_t position) { return text::Widen(std::to_string(position - kDitherMiddle)); }

}  // namespace zk::ui
