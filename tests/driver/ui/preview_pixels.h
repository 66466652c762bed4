// The colour dialog's preview as a picture of the dialog shows it, and as it
// should be: bitmap 200 through the colour adjustment. Both in the bitmap's
// own order (blue, green, red; the bottom row first).
#pragma once

#include <cstdint>
#include <vector>

#include "driver/ui/colour_preview.h"
#include "driver/ui/preview_bitmap.h"
#include "driver/ui/print_dialogs.h"
#include "platform/windows/render/dialog_render.h"

namespace zk::ui::test {

// The 140 × 90 pixels at the top left of `box`; empty when the picture is
// too small for them.
inline std::vector<std::uint8_t> PreviewShown(const windows::RenderedWindow& picture, const windows::PixelRect& box) {
  if (box.left < 0 || box.top < 0 || box.left + kPreviewWidth > picture.width ||
      box.top + kPreviewHeight > picture.height) {
    return {};
  }
  std::vector<std::uint8_t> bgr(kPreviewBytes);
  for (std::size_t y = 0; y < kPreviewHeight; ++y) {
    for (std::size_t x = 0; x < kPreviewWidth; ++x) {
      const std::size_t from = ((box.top + y) * picture.width + box.left + x) * 3;
      const std::size_t to = ((kPreviewHeight - 1 - y) * kPreviewWidth + x) * 3;
      bgr[to] = picture.rgb[from + 2];
      bgr[to + 1] = picture.rgb[from + 1];
      bgr[to + 2] = picture.rgb[from];
    }
  }
  return bgr;
}

inline std::vector<std::uint8_t> PreviewExpected(const settings::ColorSettings& color) {
  const PreviewBitmap* bitmap = FindBitmapResource(kPreviewBitmapId);
  std::vector<std::uint8_t> bgr(bitmap->pixels.begin(), bitmap->pixels.end());
  AdjustPreviewPixels(color, bgr.data(), bgr.size());
  return bgr;
}

// The preview button's box in the picture of the colour dialog.
inline windows::PixelRect PreviewBox(HWND dialog) {
  const auto layout = windows::LayoutOf(dialog);
  if (!layout) return {};
  for (const DialogItem& item : layout->items) {
    if (item.id == color::kPreview) return windows::ItemRect(item);
  }
  return {};
}

}  // namespace zk::ui::test
