#include "demo/cardapp/pictures.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace zk::cardapp {

namespace {

struct Colour {
  double r, g, b;
};

Colour Mix(Colour a, Colour b, double t) {
  t = std::clamp(t, 0.0, 1.0);
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

std::uint8_t Byte(double v) { return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L)); }

Picture Blank(LONG width, LONG height) {
  Picture p;
  BITMAPINFOHEADER& h = p.info.bmiHeader;
  h.biSize = sizeof(BITMAPINFOHEADER);
  h.biWidth = width;
  h.biHeight = height;
  h.biPlanes = 1;
  h.biBitCount = 24;
  h.biCompression = BI_RGB;
  const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t{3};
  h.biSizeImage = static_cast<DWORD>(stride * static_cast<std::size_t>(height));
  p.bits.assign(h.biSizeImage, 0);
  return p;
}

// Fills every pixel from `shade(x, y)`, y counted from the top.
template <class Shade>
void Paint(Picture& p, Shade shade) {
  const LONG width = p.Width();
  const LONG height = p.Height();
  const std::size_t stride = p.bits.size() / static_cast<std::size_t>(height);
  for (LONG y = 0; y < height; ++y) {
    // Bottom-up: the picture's top row is the last in memory.
    std::uint8_t* row = p.bits.data() + static_cast<std::size_t>(height - 1 - y) * stride;
    for (LONG x = 0; x < width; ++x) {
      const Colour c = shade(static_cast<double>(x) / width, static_cast<double>(y) / height);
      row[x * 3 + 0] = Byte(c.b);
      row[x * 3 + 1] = Byte(c.g);
      row[x * 3 + 2] = Byte(c.r);
    }
  }
}

// 1 inside, 0 outside, a soft edge of `edge` between (normalised distance).
double Inside(double distance, double edge) { return std::clamp((1.0 - distance) / edge, 0.0, 1.0); }

}  // namespace

Picture MakePortrait(LONG width, LONG height) {
  Picture p = Blank(width, height);
  const Colour backdropTop{150, 190, 225};
  const Colour backdropBottom{225, 235, 245};
  const Colour skin{232, 190, 160};
  const Colour hair{70, 45, 30};
  const Colour jacket{30, 55, 95};
  Paint(p, [&](double x, double y) {
    Colour c = Mix(backdropTop, backdropBottom, y);
    // Shoulders: the upper half of a wide ellipse at the bottom.
    const double shoulders = std::hypot((x - 0.5) / 0.48, (y - 1.05) / 0.32);
    c = Mix(c, jacket, Inside(shoulders, 0.04));
    // Neck, then the head with light from the upper left.
    const double neck = std::hypot((x - 0.5) / 0.1, (y - 0.7) / 0.12);
    c = Mix(c, Mix(skin, Colour{190, 150, 125}, 0.5), Inside(neck, 0.1));
    const double head = std::hypot((x - 0.5) / 0.23, (y - 0.42) / 0.27);
    const double light = std::clamp(0.6 - 0.8 * ((x - 0.42) + (y - 0.35)), 0.0, 1.0);
    c = Mix(c, Mix(Colour{185, 140, 115}, skin, light), Inside(head, 0.05));
    // Hair over the top of the head, falling lower at the sides.
    const double crown = std::hypot((x - 0.5) / 0.25, (y - 0.36) / 0.24);
    const double side = (x - 0.5) / 0.23;
    if (y < 0.27 + 0.22 * side * side) c = Mix(c, hair, Inside(crown, 0.06));
    return c;
  });
  return p;
}

Picture MakeEmblem(LONG size) {
  Picture p = Blank(size, size);
  const Colour white{255, 255, 255};
  const Colour blue{18, 92, 140};
  const Colour wood{200, 150, 80};
  Paint(p, [&](double x, double y) {
    const double r = std::hypot(x - 0.5, y - 0.5) / 0.5;
    Colour c = white;
    if (r < 1.0 && r > 0.8) c = blue;
    if (r < 0.72 && r > 0.66) c = blue;
    // Two oars crossing in the middle: shafts along the diagonals, blades
    // at their lower ends.
    for (const double sign : {1.0, -1.0}) {
      const double along = ((x - 0.5) * sign + (y - 0.5)) / std::sqrt(2.0);
      const double across = std::abs((x - 0.5) * sign - (y - 0.5)) / std::sqrt(2.0);
      if (r < 0.66 && across < 0.025) c = wood;
      if (r < 0.66 && along > 0.18 && along < 0.42 && across < 0.07) c = blue;
    }
    return c;
  });
  return p;
}

}  // namespace zk::cardapp
