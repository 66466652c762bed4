#include "platform/windows/gif_frames.h"

#include "platform/posix/regular_file.h"

#include <gif_lib.h>

#include <algorithm>
#include <memory>

namespace zk::windows {
namespace {

// A delay of 0 or 1 hundredths is played as a tenth of a second, as viewers
// do: such files mean "as fast as you like", not a busy loop.
constexpr std::uint32_t kShortestDelayCs = 2;
constexpr std::uint32_t kDefaultDelayMs = 100;

struct GifCloser {
  void operator()(GifFileType* gif) const {
    int error = 0;
    DGifCloseFile(gif, &error);
  }
};

struct Rect {
  int left, top, width, height;
};

// The frame's rectangle cut to the screen.
Rect Clip(const GifImageDesc& desc, int width, int height) {
  const int left = std::clamp(desc.Left, 0, width), top = std::clamp(desc.Top, 0, height);
  return {left, top, std::clamp(desc.Left + desc.Width, left, width) - left,
          std::clamp(desc.Top + desc.Height, top, height) - top};
}

void Clear(std::vector<std::uint8_t>& canvas, int width, const Rect& r) {
  for (int y = r.top; y < r.top + r.height; ++y) {
    auto row = canvas.begin() + (static_cast<long>(y) * width + r.left) * 4;
    std::fill(row, row + static_cast<long>(r.width) * 4, std::uint8_t{0});
  }
}

}  // namespace

std::optional<std::vector<PictureFrame>> DecodeGifFile(const std::filesystem::path& file) {
  int error = 0;
  posix::UniqueFd fd = posix::OpenRegularFile(file);
  if (!fd) return std::nullopt;
  // The library owns the descriptor from here on, and closes it even when
  // the open fails.
  std::unique_ptr<GifFileType, GifCloser> gif(DGifOpenFileHandle(fd.Release(), &error));
  if (!gif) return std::nullopt;
  // A damaged tail keeps the frames read before it, not the one it cut.
  const bool whole = DGifSlurp(gif.get()) == GIF_OK;
  const int count = whole ? gif->ImageCount : gif->ImageCount - 1;
  const int width = gif->SWidth, height = gif->SHeight;
  if (count <= 0 || width <= 0 || height <= 0 || static_cast<std::int64_t>(width) * height > kMostPicturePixels) {
    return std::nullopt;
  }
  std::vector<PictureFrame> frames;
  std::vector<std::uint8_t> canvas(static_cast<std::size_t>(width) * height * 4, 0);
  for (int i = 0; i < count; ++i) {
    const SavedImage& image = gif->SavedImages[i];
    if (image.RasterBits == nullptr) break;
    GraphicsControlBlock control{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
    DGifSavedExtensionToGCB(gif.get(), i, &control);
    const ColorMapObject* map = image.ImageDesc.ColorMap != nullptr ? image.ImageDesc.ColorMap : gif->SColorMap;
    const Rect r = Clip(image.ImageDesc, width, height);
    const std::vector<std::uint8_t> before = control.DisposalMode == DISPOSE_PREVIOUS ? canvas : std::vector<std::uint8_t>{};
    for (int y = 0; y < r.height; ++y) {
      for (int x = 0; x < r.width; ++x) {
        const int sx = r.left - image.ImageDesc.Left + x, sy = r.top - image.ImageDesc.Top + y;
        const int index = image.RasterBits[static_cast<long>(sy) * image.ImageDesc.Width + sx];
        if (index == control.TransparentColor || map == nullptr || index >= map->ColorCount) continue;
        auto* pixel = &canvas[(static_cast<std::size_t>(r.top + y) * width + r.left + x) * 4];
        const GifColorType colour = map->Colors[index];
        pixel[0] = colour.Red;
        pixel[1] = colour.Green;
        pixel[2] = colour.Blue;
        pixel[3] = 255;
      }
    }
    const auto delay = static_cast<std::uint32_t>(std::max(control.DelayTime, 0));
    frames.push_back({width, height, canvas, delay < kShortestDelayCs ? kDefaultDelayMs : delay * 10});
    // What the next frame is drawn over.
    if (control.DisposalMode == DISPOSE_BACKGROUND) Clear(canvas, width, r);
    if (control.DisposalMode == DISPOSE_PREVIOUS) canvas = before;
  }
  if (frames.empty()) return std::nullopt;
  return frames;
}

}  // namespace zk::windows
