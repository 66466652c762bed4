#include "driver/ui/preview_bitmap.h"

#include <algorithm>
#include <cmath>

#include "driver/ui/print_dialogs.h"

namespace zk::ui {
namespace {

struct Rgb {
  std::uint8_t r, g, b;
};

// The fully saturated colour of hue `h` (0..360), mixed with white by `w`
// (0..1).
Rgb Hue(double h, double w) {
  const double sector = std::fmod(h, 360.0) / 60.0;
  const double x = 1.0 - std::fabs(std::fmod(sector, 2.0) - 1.0);
  double r = 0, g = 0, b = 0;
  switch (static_cast<int>(sector)) {
    case 0: r = 1, g = x; break;
    case 1: r = x, g = 1; break;
    case 2: g = 1, b = x; break;
    case 3: g = x, b = 1; break;
    case 4: r = x, b = 1; break;
    default: r = 1, b = x; break;
  }
  const auto mix = [w](double c) { return static_cast<std::uint8_t>(std::lround(255.0 * (c + (1.0 - c) * w))); };
  return {mix(r), mix(g), mix(b)};
}

// A colour chart: a hue sweep paling towards the top, a row of everyday
// colours (skin, sky, foliage, ...) and a grey ramp from pure black to pure
// white, so that every slider shows its effect and the ends show theirs do
// not move.
Rgb ChartPixel(std::size_t x, std::size_t y) {
  constexpr std::size_t kSweepRows = 45;
  constexpr std::size_t kPatchRows = 25;
  if (y < kSweepRows) {
    return Hue(360.0 * static_cast<double>(x) / kPreviewWidth,
               0.75 * static_cast<double>(kSweepRows - 1 - y) / (kSweepRows - 1));
  }
  if (y < kSweepRows + kPatchRows) {
    constexpr Rgb kPatches[] = {{232, 190, 160}, {120, 170, 225}, {70, 140, 60},
                                {200, 60, 50},   {240, 210, 80},  {110, 80, 150}};
    constexpr std::size_t kCount = std::size(kPatches);
    return kPatches[std::min(kCount - 1, x * kCount / kPreviewWidth)];
  }
  constexpr std::size_t kEnd = 10;  // pure black and pure white at the ends
  if (x < kEnd) return {0, 0, 0};
  if (x >= kPreviewWidth - kEnd) return {255, 255, 255};
  const auto grey = static_cast<std::uint8_t>((x - kEnd) * 255 / (kPreviewWidth - 2 * kEnd));
  return {grey, grey, grey};
}

PreviewBitmap MakePreview() {
  PreviewBitmap bitmap{};
  BITMAPINFOHEADER& header = bitmap.info.bmiHeader;
  header.biSize = sizeof(BITMAPINFOHEADER);
  header.biWidth = static_cast<LONG>(kPreviewWidth);
  header.biHeight = static_cast<LONG>(kPreviewHeight);  // bottom-up
  header.biPlanes = 1;
  header.biBitCount = 24;
  header.biCompression = BI_RGB;
  header.biSizeImage = static_cast<DWORD>(kPreviewBytes);
  for (std::size_t y = 0; y < kPreviewHeight; ++y) {
    std::uint8_t* row = bitmap.pixels.data() + (kPreviewHeight - 1 - y) * kPreviewWidth * 3;
    for (std::size_t x = 0; x < kPreviewWidth; ++x) {
      const Rgb c = ChartPixel(x, y);
      row[3 * x] = c.b;
      row[3 * x + 1] = c.g;
      row[3 * x + 2] = c.r;
    }
  }
  return bitmap;
}

}  // namespace

const PreviewBitmap* FindBitmapResource(int id) {
  if (id != kPreviewBitmapId) return nullptr;
  static const PreviewBitmap preview = MakePreview();
  return &preview;
}

}  // namespace zk::ui
