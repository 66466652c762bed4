// One row of the page pass: pixels of the four slices into the five channel
// rows, with the steps that work dot by dot (see page_pixels.h). Written
// without branches so the compiler turns it into vector code, and built for
// AVX2 and SSSE3 besides the baseline (SSE2 cannot spread three-byte pixels
// over channels); the page takes the widest the processor runs.
#pragma once

#include <cstddef>
#include <cstdint>

#include "driver/graphics/core/page_pixels.h"

namespace zk::graphics {

// The rows of the four slices at the first pixel; red is each pixel's first
// byte (for blue first, the caller swaps the red and blue outputs).
struct PixelRows {
  const std::uint8_t* page;
  const std::uint8_t* blackText;
  const std::uint8_t* underText;
  const std::uint8_t* overlayText;
};

// Black and overlay are ORed in and left alone by the steps that do not
// make them; none of the rows overlap.
using PixelRowKernel = void (*)(const PixelRows& in, const PixelPlanes& out, std::size_t pixels);

enum class VectorSet : std::uint8_t { kBaseline, kSsse3, kAvx2 };

// The widest set this processor runs.
VectorSet BestVectorSet();

// The kernel for `steps` built for `set`, which the processor must run.
PixelRowKernel PixelRowKernelFor(const PixelSteps& steps, VectorSet set);

}  // namespace zk::graphics
