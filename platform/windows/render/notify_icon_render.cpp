#include "platform/windows/render/notify_icon_render.h"

#include "platform/windows/render/canvas.h"
#include "platform/windows/render/palette.h"

#include <algorithm>

namespace zk::windows {

std::optional<RenderedWindow> RenderNotifyIcon(const NotifyIconView& icon, int width, int height) {
  if (width <= 0 || height <= 0) return std::nullopt;
  Canvas canvas(width, height, u"Arial", 9);
  if (!canvas.Ready()) return std::nullopt;
  canvas.Fill(0, 0, width, height, palette::kFace);
  // The icon's picture, as big as the tray lets it be, in the middle.
  if (const auto picture = IconPicture(icon.icon)) {
    const int side = std::min(width, height);
    const auto scaled = ScalePicture(*picture, side, side);
    const int left = (width - side) / 2, top = (height - side) / 2;
    canvas.Picture(scaled, left, top, left + side, top + side, palette::kFace);
    return RenderedWindow{static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), canvas.Pixels()};
  }
  // A round icon in the middle of what the tray gave, however wide.
  const int side = std::min(width, height);
  const int left = (width - side) / 2, top = (height - side) / 2;
  canvas.Disc(left + 1, top + 1, left + side - 1, top + side - 1, palette::kTitleBar);
  // The first character whole, a surrogate pair too.
  const bool pair = icon.tip.size() > 1 && icon.tip[0] >= 0xD800 && icon.tip[0] <= 0xDBFF;
  const std::u16string letter = icon.tip.empty() ? u"Z" : icon.tip.substr(0, pair ? 2 : 1);
  canvas.Text(letter, 0, (height - kLineHeight) / 2, width, height, palette::kWhite, true, true);
  return RenderedWindow{static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), canvas.Pixels()};
}

}  // namespace zk::windows
