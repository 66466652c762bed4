// Small helpers every engine routine uses: rectangles, results, guards.
#pragma once

#include "platform/gdi/types.h"
#include "platform/win32/errors.h"
#include "platform/win32/last_error.h"

#include <algorithm>
#include <new>

namespace zk::gdi::detail {

constexpr bool IsEmpty(const RECTL& r) { return r.right <= r.left || r.bottom <= r.top; }

constexpr RECTL Intersect(const RECTL& a, const RECTL& b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
          std::min(a.bottom, b.bottom)};
}

constexpr RECTL Offset(const RECTL& r, LONG dx, LONG dy) {
  return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

// Left <= right and top <= bottom.
constexpr RECTL Ordered(const RECTL& r) {
  return {std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
          std::max(r.top, r.bottom)};
}

constexpr bool operator==(const RECTL& a, const RECTL& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Runs an engine routine; any exception (in practice running out of memory)
// is its failure, never an exception into the driver.
template <class F>
BOOL Guarded(F&& body) noexcept {
  try {
    return body();
  } catch (...) {
    return FailWith(ERROR_NOT_ENOUGH_MEMORY);
  }
}

}  // namespace zk::gdi::detail
