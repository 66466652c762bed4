// The system's standard icons, drawn from shapes at any size: the error
// (a red disc with a white cross), the question (a blue disc with a white
// question mark), the warning (a yellow triangle with a black exclamation
// mark), the information (a blue disc with a white "i"), the application (a
// window) and the shield.
#include "platform/windows/images.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

namespace zk::windows {
namespace {

struct Rgb {
  std::uint8_t r, g, b;
};

// A shape as a test of a point of the unit square (0,0 top left).
using Shape = std::function<bool(double x, double y)>;

struct Layer {
  Shape shape;
  Rgb colour;
};

bool InDisc(double x, double y, double cx, double cy, double r) {
  return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
}

bool InBox(double x, double y, double left, double top, double right, double bottom) {
  return x >= left && x < right && y >= top && y < bottom;
}

// Near the segment from (x0, y0) to (x1, y1), within half of `width`.
bool OnLine(double x, double y, double x0, double y0, double x1, double y1, double width) {
  const double dx = x1 - x0, dy = y1 - y0;
  const double t = std::clamp(((x - x0) * dx + (y - y0) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
  const double px = x0 + t * dx - x, py = y0 + t * dy - y;
  return px * px + py * py <= width * width / 4;
}

constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kBlue{40, 100, 200};

bool InExclamation(double x, double y, double top) {
  return InBox(x, y, 0.44, top, 0.56, 0.66) || InDisc(x, y, 0.5, 0.78, 0.07);
}

bool InQuestion(double x, double y) {
  // The hook: a ring round (0.5, 0.36) but its lower left quarter, then a
  // stem down, then the dot.
  const double dx = x - 0.5, dy = y - 0.36;
  const double d = std::sqrt(dx * dx + dy * dy);
  const bool ring = d >= 0.11 && d <= 0.2 && !(dx < 0 && dy > 0);
  return ring || InBox(x, y, 0.45, 0.5, 0.55, 0.64) || InDisc(x, y, 0.5, 0.77, 0.065);
}

std::vector<Layer> LayersOf(WORD id) {
  switch (id) {
    case 32512:  // application: a window with its title bar
    case 32517:
      return {{[](double x, double y) { return InBox(x, y, 0.06, 0.12, 0.94, 0.88); }, {80, 80, 80}},
              {[](double x, double y) { return InBox(x, y, 0.1, 0.28, 0.9, 0.84); }, kWhite},
              {[](double x, double y) { return InBox(x, y, 0.1, 0.16, 0.9, 0.26); }, kBlue}};
    case 32513:  // error
      return {{[](double x, double y) { return InDisc(x, y, 0.5, 0.5, 0.47); }, {210, 40, 40}},
              {[](double x, double y) {
                 return OnLine(x, y, 0.32, 0.32, 0.68, 0.68, 0.12) || OnLine(x, y, 0.68, 0.32, 0.32, 0.68, 0.12);
               },
               kWhite}};
    case 32514:  // question
      return {{[](double x, double y) { return InDisc(x, y, 0.5, 0.5, 0.47); }, kBlue},
              {[](double x, double y) { return InQuestion(x, y); }, kWhite}};
    case 32515:  // warning: a triangle standing on its base
      return {{[](double x, double y) {
                 return y <= 0.94 && y >= 0.06 && std::abs(x - 0.5) <= (y - 0.06) * 0.5 / 0.88 + 0.02;
               },
               {240, 190, 20}},
              {[](double x, double y) { return InExclamation(x, y, 0.3); }, kBlack}};
    case 32516:  // information
      return {{[](double x, double y) { return InDisc(x, y, 0.5, 0.5, 0.47); }, kBlue},
              {[](double x, double y) { return InBox(x, y, 0.44, 0.42, 0.56, 0.8) || InDisc(x, y, 0.5, 0.27, 0.07); },
               kWhite}};
    case 32518:  // shield
      return {{[](double x, double y) {
                 return InBox(x, y, 0.18, 0.08, 0.82, 0.5) || (y >= 0.5 && y <= 0.94 && std::abs(x - 0.5) <= 0.32 * (0.94 - y) / 0.44);
               },
               kBlue},
              {[](double x, double y) { return x >= 0.5 && InBox(x, y, 0.5, 0.12, 0.78, 0.5); }, {240, 190, 20}}};
    default:
      return {};
  }
}

// Each pixel is sampled 4 x 4 times: its alpha is the cover of all layers,
// its colour the mix of what covers it.
constexpr int kSamples = 4;

}  // namespace

std::optional<PictureFrame> SystemIcon(WORD id, int size) {
  const auto layers = LayersOf(id);
  if (layers.empty() || size <= 0) return std::nullopt;
  PictureFrame picture{size, size, std::vector<std::uint8_t>(static_cast<std::size_t>(size) * size * 4), 0};
  for (int py = 0; py < size; ++py) {
    for (int px = 0; px < size; ++px) {
      int r = 0, g = 0, b = 0, covered = 0;
      for (int sy = 0; sy < kSamples; ++sy) {
        for (int sx = 0; sx < kSamples; ++sx) {
          const double x = (px + (sx + 0.5) / kSamples) / size, y = (py + (sy + 0.5) / kSamples) / size;
          const Layer* top = nullptr;
          for (const auto& layer : layers) {
            if (layer.shape(x, y)) top = &layer;
          }
          if (top == nullptr) continue;
          r += top->colour.r;
          g += top->colour.g;
          b += top->colour.b;
          ++covered;
        }
      }
      auto* out = &picture.rgba[(static_cast<std::size_t>(py) * size + px) * 4];
      if (covered == 0) continue;
      out[0] = static_cast<std::uint8_t>(r / covered);
      out[1] = static_cast<std::uint8_t>(g / covered);
      out[2] = static_cast<std::uint8_t>(b / covered);
      out[3] = static_cast<std::uint8_t>(covered * 255 / (kSamples * kSamples));
    }
  }
  return picture;
}

}  // namespace zk::windows
