#include "driver/ui/colour_preview.h"

#include "driver/colour/colour_adjust.h"

#include <span>
#include <string>

namespace zk::ui {
namespace {

constexpr std::int32_t kDitherMiddle = 20;

std::u16string Ascii(const std::string& text) { return std::u16string(text.begin(), text.end()); }

}  // namespace

int AdjustPreviewPixels(const settings::ColorSettings& color, std::uint8_t* pixels, std::size_t count) {
  if (pixels == nullptr || count == 0) return 0;
  image::ApplyColorAdjustBgr(color, std::span<std::uint8_t>(pixels, count));
  return 1;
}

std::u16string GammaText(std::int32_t tenths) {
  return Ascii(std::to_string(tenths / 10) + "." + std::to_string(tenths % 10));
}

std::u16string DitherText(std::int32_t position) { return Ascii(std::to_string(position - kDitherMiddle)); }

}  // namespace zk::ui
