// Bitmap 200, the picture the colour dialog previews its adjustment on:
// 140 × 90 pixels of 24 bits, bottom-up, no colour table. Kept as data of
// the module.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "driver/ui/colour_preview.h"
#include "platform/gdi/dc.h"

namespace zk::ui {

struct PreviewBitmap {
  BITMAPINFO info;  // the header; no colour table
  std::array<std::uint8_t, kPreviewBytes> pixels;  // blue, green, red; the bottom row first
};

// The resource `id`; none for any other id.
const PreviewBitmap* FindBitmapResource(int id);

}  // namespace zk::ui
