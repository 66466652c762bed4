// The card's pictures, made in code: a portrait-like photo for the front and
// the club's emblem for the back, as 24-bit device-independent bitmaps.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gdi/dc.h"

namespace zk::cardapp {

struct Picture {
  BITMAPINFO info{};               // bottom-up, 24 bits a pixel, no colour table
  std::vector<std::uint8_t> bits;  // blue, green, red; rows padded to 4 bytes

  LONG Width() const { return info.bmiHeader.biWidth; }
  LONG Height() const { return info.bmiHeader.biHeight; }
};

// A head and shoulders before a soft blue backdrop.
Picture MakePortrait(LONG width, LONG height);
// Blue rings around two crossed oars.
Picture MakeEmblem(LONG size);

}  // namespace zk::cardapp
