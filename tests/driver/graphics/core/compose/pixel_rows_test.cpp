// The page pass's row kernels built for each vector set this processor runs
// give the bytes of the baseline build, for every combination of the steps
// and row lengths that leave every tail a vector loop can have.
#include "driver/graphics/core/pixel_rows.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "driver/graphics/core/panel_rules.h"

namespace zk::graphics {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The vector sets above the baseline that BestVectorSet reports for this processor; each is
// checked against the baseline kernel.
std::vector<VectorSet> WiderSetsHere() {
  std::vector<VectorSet> sets;
  if (BestVectorSet() >= VectorSet::kSsse3) sets.push_back(VectorSet::kSsse3);
  if (BestVectorSet() >= VectorSet::kAvx2) sets.push_back(VectorSet::kAvx2);
  return sets;
}

std::array<Bytes, 5> RunKernel(PixelRowKernel kernel, const std::array<Bytes, 4>& in, std::size_t pixels) {
  std::array<Bytes, 5> out;
  // Each output is one byte longer than the row and the fifth starts at 0x21 instead of 0, so a
  // write past pixels, or different use of the starting bytes, shows in the compare.
  for (std::size_t c = 0; c < out.size(); ++c) out[c].assign(pixels + 1, static_cast<std::uint8_t>(c == 4 ? 0x21 : 0));
  kernel({in[0].data(), in[1].data(), in[2].data(), in[3].data()},
         {out[0].data(), out[1].data(), out[2].data(), out[3].data(), out[4].data()}, pixels);
  return out;
}

TEST(PixelRows, WiderSetsGiveTheBaselineBytes) {
  if (WiderSetsHere().empty()) GTEST_SKIP() << "the processor runs the baseline only";
  constexpr std::size_t kMost = 130;
  std::array<Bytes, 4> in;
  std::uint32_t seed = 5;
  for (Bytes& slice : in) {
    slice.resize(3 * kMost);
    for (std::size_t i = 0; i < slice.size(); i += 3) {
      seed = seed * 1664525u + 1013904223u;
      // The top three bits give 0 to 7: 0 to 2 make a black pixel, 3 and 4 white, and 5 to 7 a
      // colour taken from the seed's low bytes.
      const std::uint8_t kind = static_cast<std::uint8_t>(seed >> 29);  // black, white or colour
      for (std::size_t k = 0; k < 3; ++k) {
        slice[i + k] = kind < 3 ? 0 : kind < 5 ? 255 : static_cast<std::uint8_t>(seed >> (8 * k));
      }
    }
  }
  for (const std::uint8_t source :
       {std::uint8_t{0}, kBlackFromText, kBlackFromTextOverColour, kBlackFromColour, kBlackFromColourWithYmc}) {
    for (const bool overlay : {false, true}) {
      for (const bool invert : {false, true}) {
        const PixelSteps steps{.blackSource = source, .overlayFromText = overlay, .invert = invert};
        // Every length from 0 to 130 pixels, so each tail a vector loop can leave is run.
        for (std::size_t pixels = 0; pixels <= kMost; ++pixels) {
          const auto expected = RunKernel(PixelRowKernelFor(steps, VectorSet::kBaseline), in, pixels);
          for (const VectorSet set : WiderSetsHere()) {
            ASSERT_EQ(RunKernel(PixelRowKernelFor(steps, set), in, pixels), expected)
                << "set " << int(set) << " source " << int(source) << " overlay " << overlay << " invert " << invert
                << " pixels " << pixels;
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace zk::graphics
