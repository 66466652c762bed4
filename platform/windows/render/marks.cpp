#include "platform/windows/render/marks.h"

#include <algorithm>

namespace zk::windows {

void DrawTick(Canvas& canvas, int left, int top, int width, int height, Colour ink) {
  if (width < 4 || height < 4) return;
  // The knee a third of the way along, at the bottom; the short stroke
  // rises one pixel a column to the left, the long one evenly to the right.
  const int knee = (width - 1) / 3;
  const int low = height - 2;
  const int rise = width - 1 - knee;
  for (int column = 0; column < width; ++column) {
    const int y = column <= knee ? low - (knee - column) : low - ((column - knee) * low + rise / 2) / rise;
    canvas.Fill(left + column, top + std::max(0, y), left + std::min(width, column + 2), top + y + 2, ink);
  }
}

void DrawCross(Canvas& canvas, int left, int top, int size, Colour ink) {
  for (int row = 0; row < size; ++row) {
    canvas.Fill(left + row, top + row, left + std::min(size, row + 2), top + row + 1, ink);
    canvas.Fill(left + std::max(0, size - 2 - row), top + row, left + size - row, top + row + 1, ink);
  }
}

void DrawArrow(Canvas& canvas, int x, int y, ArrowPointing pointing, Colour ink) {
  const bool vertical = pointing == ArrowPointing::kUp || pointing == ArrowPointing::kDown;
  const bool backwards = pointing == ArrowPointing::kUp || pointing == ArrowPointing::kLeft;
  // Three lines across the arrow, from its point (two pixels) to its base (six).
  for (int line = 0; line < 3; ++line) {
    const int half = backwards ? line : 2 - line;
    if (vertical) {
      canvas.Fill(x - half - 1, y - 1 + line, x + half + 1, y + line, ink);
    } else {
      canvas.Fill(x - 1 + line, y - half - 1, x + line, y + half + 1, ink);
    }
  }
}

}  // namespace zk::windows
