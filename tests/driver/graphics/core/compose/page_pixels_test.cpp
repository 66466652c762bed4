// The one pass over a page's pixels, in every combination of its steps, both
// pixel orders and both shapes, including sizes whose rows and columns end
// in tails shorter than any block the pass works in. The digests were taken
// from the plain dot-by-dot pass.
#include "driver/graphics/core/page_pixels.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "driver/graphics/core/panel_rules.h"
#include "driver/graphics/core/surface.h"
#include "platform/digest/fnv1a.h"

namespace zk::graphics {
namespace {

using image::kPlaneBytes;
using Bytes = std::vector<std::uint8_t>;

// Four slices of random pixels: black, white and colour on the page, black
// text on part of the black, colour or white under it, overlay text here
// and there.
struct RandomPage {
  RandomPage(std::int64_t w, std::int64_t h, bool bgrOrder)
      : width(w), height(h), stride(RowStride24(static_cast<LONG>(w))), bgr(bgrOrder) {
    for (Bytes& s : slices) s.assign(static_cast<std::size_t>(stride * height), 255);
    std::uint32_t seed = static_cast<std::uint32_t>(w * 7919 + h);
    const auto next = [&] {
      seed ^= seed << 13;
      seed ^= seed >> 17;
      seed ^= seed << 5;
      return seed;
    };
    for (std::int64_t y = 0; y < height; ++y) {
      for (std::int64_t x = 0; x < width; ++x) {
        const std::size_t at = static_cast<std::size_t>(y * stride + 3 * x);
        const std::uint32_t v = next();
        std::uint8_t* page = slices[0].data() + at;
        switch (v % 6) {
          case 0: page[0] = page[1] = page[2] = 0; break;
          case 1: break;  // white
          default:
            page[0] = static_cast<std::uint8_t>(v >> 8);
            page[1] = static_cast<std::uint8_t>(v >> 16);
            page[2] = static_cast<std::uint8_t>(v >> 24);
        }
        if ((v >> 3) % 3 != 0) slices[1][at] = slices[1][at + 1] = slices[1][at + 2] = 0;
        if ((v >> 5) % 3 == 0) {
          slices[2][at] = static_cast<std::uint8_t>(v >> 11);
          slices[2][at + 2] = static_cast<std::uint8_t>(v >> 19);
        }
        if ((v >> 7) % 5 == 0) slices[3][at + (v >> 9) % 3] = static_cast<std::uint8_t>(v >> 12);
      }
    }
  }
  PageSlices View() const { return {slices[0], slices[1], slices[2], slices[3], width, height, stride, bgr}; }
  std::int64_t width, height, stride;
  bool bgr;
  std::array<Bytes, 4> slices;
};

// The digest of the five planes of every combination of the steps, in both
// pixel orders, black and overlay starting from a pattern they only add to.
std::uint64_t DigestOfAllSteps(std::int64_t width, std::int64_t height) {
  std::uint64_t digest = digest::kFnv1a64OffsetBasis;
  for (const bool bgr : {false, true}) {
    const RandomPage page(width, height, bgr);
    const PageSlices slices = page.View();
    const auto mapping = MappingOf(slices);
    if (!mapping) return 0;
    for (const std::uint8_t source :
         {std::uint8_t{0}, kBlackFromText, kBlackFromTextOverColour, kBlackFromColour, kBlackFromColourWithYmc}) {
      for (const bool overlay : {false, true}) {
        for (const bool invert : {false, true}) {
          std::array<Bytes, 5> planes;
          for (std::size_t p = 0; p < planes.size(); ++p) {
            planes[p].assign(kPlaneBytes, 0);
            for (std::size_t i = p; i < kPlaneBytes; i += 1 + 97 * p) planes[p][i] = static_cast<std::uint8_t>(i * 13);
          }
          SeparatePixels(slices, *mapping, {.blackSource = source, .overlayFromText = overlay, .invert = invert},
                         {planes[0].data(), planes[1].data(), planes[2].data(), planes[3].data(), planes[4].data()});
          for (const Bytes& plane : planes) digest = digest::Fnv1a64(plane, digest);
        }
      }
    }
  }
  return digest;
}

struct ShapeCase {
  std::int64_t width;
  std::int64_t height;
  std::uint64_t digest;
};

class PagePixels : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(PagePixels, EveryStepCombinationKeepsItsDigest) {
  const ShapeCase& c = GetParam();
  EXPECT_EQ(DigestOfAllSteps(c.width, c.height), c.digest) << c.width << " x " << c.height;
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, PagePixels,
    ::testing::Values(ShapeCase{1036, 664, 17298351874426330157ull},   // full landscape page
                      ShapeCase{664, 1036, 17424724155419763205ull},   // full portrait page
                      ShapeCase{1001, 613, 14065356195377881461ull},   // landscape, short of the plane
                      ShapeCase{633, 1013, 4688699403853548061ull},   // portrait, short of the plane
                      ShapeCase{1100, 700, 16468943001943285629ull},   // landscape, larger than the plane
                      ShapeCase{700, 1100, 5934975332185869485ull},   // portrait, larger than the plane
                      ShapeCase{37, 5, 15458642734667551077ull},       // rows shorter than a block
                      ShapeCase{5, 37, 15825100363800065949ull},       // portrait, columns and rows in tails
                      ShapeCase{17, 40, 9746438090592164933ull},      // portrait, one block and a column
                      ShapeCase{1, 2, 6909745477648787973ull}));

}  // namespace
}  // namespace zk::graphics
