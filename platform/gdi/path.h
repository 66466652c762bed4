// Paths inside the engine: flattened to polygons in pixel coordinates.
#pragma once

#include "platform/gdi/objects.h"

#include <vector>

namespace zk::gdi::detail {

struct PointD {
  double x;
  double y;
};

struct Figure {
  std::vector<PointD> points;
  bool closed = false;  // PD_CLOSEFIGURE
};

// The figures of the path with its Bezier curves flattened (to within a
// quarter pixel). Coordinates are pixels: 28.4 values divided by 16.
std::vector<Figure> Flatten(PATHOBJ* path);

}  // namespace zk::gdi::detail
