// A locked engine bitmap for tests, with pixel access.
#pragma once

#include "platform/gdi/engine.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace zk::gdi::test {

// Owns an engine bitmap and keeps it locked for its whole life; copying is deleted, so only one
// destructor unlocks and deletes it.
class TestSurface {
 public:
  // hbm_ is declared before so_, so the bitmap exists before it is locked; stride 0 and null bits
  // leave the buffer to the engine.
  TestSurface(LONG width, LONG height, ULONG format = BMF_24BPP, FLONG flags = BMF_TOPDOWN)
      : hbm_(EngCreateBitmap(SIZEL{width, height}, 0, format, flags, nullptr)),
        so_(EngLockSurface(reinterpret_cast<HSURF>(hbm_))) {}
  ~TestSurface() {
    // Unlocks before deleting, the reverse of construction.
    EngUnlockSurface(so_);
    EngDeleteSurface(reinterpret_cast<HSURF>(hbm_));
  }
  TestSurface(const TestSurface&) = delete;
  TestSurface& operator=(const TestSurface&) = delete;

  SURFOBJ* so() const { return so_; }
  HSURF hsurf() const { return reinterpret_cast<HSURF>(hbm_); }
  LONG width() const { return so_->sizlBitmap.cx; }
  LONG height() const { return so_->sizlBitmap.cy; }
  // Steps lDelta bytes per row from pvScan0 with no bounds check, so y must be in [0, height).
  BYTE* row(LONG y) const { return static_cast<BYTE*>(so_->pvScan0) + y * so_->lDelta; }

  // 24- and 32-bit pixels as their little-endian value.
  ULONG At(LONG x, LONG y) const {
    // Any format other than 32-bit is read as three bytes a pixel.
    const int n = so_->iBitmapFormat == BMF_32BPP ? 4 : 3;
    ULONG v = 0;
    std::memcpy(&v, row(y) + n * x, n);
    return v;
  }
  void Put(LONG x, LONG y, ULONG v) const {
    const int n = so_->iBitmapFormat == BMF_32BPP ? 4 : 3;
    // Only the low n bytes of v are written, so a 24-bit Put drops the top byte.
    std::memcpy(row(y) + n * x, &v, n);
  }
  void FillAll(ULONG v) const {
    for (LONG y = 0; y < height(); ++y) {
      for (LONG x = 0; x < width(); ++x) Put(x, y, v);
    }
  }
  // The pixels that are not `background`, as (x, y) pairs.
  std::vector<std::pair<LONG, LONG>> Marked(ULONG background) const {
    std::vector<std::pair<LONG, LONG>> out;
    for (LONG y = 0; y < height(); ++y) {
      for (LONG x = 0; x < width(); ++x) {
        if (At(x, y) != background) out.emplace_back(x, y);
      }
    }
    return out;
  }

 private:
  HBITMAP hbm_;
  SURFOBJ* so_;
};

// A brush holding only `color`, with its other two fields null and zero.
inline BRUSHOBJ Solid(ULONG color) { return BRUSHOBJ{color, nullptr, 0}; }

inline constexpr ULONG kWhite = 0xFFFFFF;
inline constexpr ULONG kBlack = 0x000000;

}  // namespace zk::gdi::test
