/*
 * Builds the row kernels of colour separation. SeparateRow handles one row, with its black source,
 * overlay and inversion fixed as template arguments so each combination compiles to a loop without
 * branches. Baseline, Ssse3 and Avx2 wrap it; the last two carry target attributes, so the same
 * loop is compiled for those instruction sets. Pick turns the runtime PixelSteps into one of the
 * instantiations, PixelRowKernelFor chooses the wrapper for a VectorSet, and BestVectorSet probes
 * the processor once.
 */
#include "driver/graphics/core/pixel_rows.h"

#include "driver/graphics/core/panel_rules.h"

namespace zk::graphics {

namespace {

using Byte = std::uint8_t;

// All ones when `condition` holds, else 0.
constexpr Byte MaskOf(bool condition) { return static_cast<Byte>(-static_cast<int>(condition)); }

// Restrict holds for parameters only: as locals GCC would still assume the
// rows might overlap and leave the loop scalar.
template <Byte kBlackSource, bool kOverlayFromText, bool kInvert>
inline void SeparateRow(const Byte* __restrict page, const Byte* __restrict blackText,
                        const Byte* __restrict underText, const Byte* __restrict overlayText,
                        Byte* __restrict outRed, Byte* __restrict outGreen, Byte* __restrict outBlue,
                        Byte* __restrict outBlack, Byte* __restrict outOverlay, std::size_t pixels) {
  // Input pixels are three bytes in the page and text rows, while each output plane takes one byte
  // per pixel; x indexes the outputs and at = 3 * x the inputs.
  for (std::size_t x = 0; x < pixels; ++x) {
    const std::size_t at = 3 * x;
    Byte r = page[at];
    Byte g = page[at + 1];
    Byte b = page[at + 2];
    // Black is set only where all six bytes are zero. A page pixel (0,0,0) over black text (0,0,0)
    // gives 0xFF; any non-zero byte gives 0.
    if constexpr (kBlackSource == kBlackFromText || kBlackSource == kBlackFromTextOverColour) {
      // Black where both the page and the black text are.
      const Byte black = MaskOf((r | g | b | blackText[at] | blackText[at + 1] | blackText[at + 2]) == 0);
      // The black plane is ORed, so bits already set there are kept.
      outBlack[x] |= black;
      if constexpr (kBlackSource == kBlackFromText) {
        r |= black;  // no colour ink under the text
        g |= black;
        b |= black;
      } else {
        // What the text covered, unless white, is printed in colour under it.
        const Byte ur = underText[at];
        const Byte ug = underText[at + 1];
        const Byte ub = underText[at + 2];
        // This mask is set only where black is set and the covered pixel is not pure white.
        // Under-text (255,255,255) gives 0, so the page channels stay as they are.
        const Byte under = black & MaskOf((ur & ug & ub) != 255);
        // This is a bitwise select: where under is 0xFF the under-text byte replaces the page
        // byte, otherwise the page byte stays, with no branch.
        r = static_cast<Byte>((r & ~under) | (ur & under));
        g = static_cast<Byte>((g & ~under) | (ug & under));
        b = static_cast<Byte>((b & ~under) | (ub & under));
      }
    } else if constexpr (kBlackSource == kBlackFromColour || kBlackSource == kBlackFromColourWithYmc) {
      // Here black comes from the page alone: a pixel whose three channels are all zero.
      const Byte black = MaskOf((r | g | b) == 0);
      outBlack[x] |= black;
      // With kBlackFromColourWithYmc the channels are left at zero, so the pixel reaches the
      // colour planes as well as the black plane.
      if constexpr (kBlackSource == kBlackFromColour) {
        r |= black;
        g |= black;
        b |= black;
      }
    }
    if constexpr (kOverlayFromText) {
      // Overlay is set wherever the overlay text pixel is not (255,255,255).
      outOverlay[x] |= MaskOf((overlayText[at] & overlayText[at + 1] & overlayText[at + 2]) != 255);
    }
    if constexpr (kInvert) {
      // Inversion stores complements, so 255 becomes 0 and 0x40 becomes 0xBF.
      r = static_cast<Byte>(~r);
      g = static_cast<Byte>(~g);
      b = static_cast<Byte>(~b);
    }
    outRed[x] = r;
    outGreen[x] = g;
    outBlue[x] = b;
  }
}

// The 20 kernels of one vector set, indexed by black source, overlay and
// inversion. `Build` instantiates a kernel for its set.
template <template <Byte, bool, bool> class Build>
PixelRowKernel Pick(const PixelSteps& steps) {
  // The lambda fixes the black source as a template argument and chooses overlay and inversion at
  // run time, giving four kernels per source. Four named sources plus 0 make 20.
  const auto withSource = [&]<Byte kSource>() -> PixelRowKernel {
    if (steps.overlayFromText) {
      return steps.invert ? &Build<kSource, true, true>::Run : &Build<kSource, true, false>::Run;
    }
    return steps.invert ? &Build<kSource, false, true>::Run : &Build<kSource, false, false>::Run;
  };
  switch (steps.blackSource) {
    case kBlackFromText: return withSource.template operator()<kBlackFromText>();
    case kBlackFromTextOverColour: return withSource.template operator()<kBlackFromTextOverColour>();
    case kBlackFromColour: return withSource.template operator()<kBlackFromColour>();
    case kBlackFromColourWithYmc: return withSource.template operator()<kBlackFromColourWithYmc>();
    // An unknown black source uses 0, which matches no black branch: the black plane is not
    // touched and the channels pass through.
    default: return withSource.template operator()<0>();
  }
}

template <Byte kSource, bool kOverlay, bool kInvert>
struct Baseline {
  static void Run(const PixelRows& in, const PixelPlanes& out, std::size_t pixels) {
    SeparateRow<kSource, kOverlay, kInvert>(in.page, in.blackText, in.underText, in.overlayText, out.red, out.green,
                                            out.blue, out.black, out.overlay, pixels);
  }
};

#if defined(__x86_64__) || defined(__i386__)
template <Byte kSource, bool kOverlay, bool kInvert>
struct Ssse3 {
  // The target attribute lets this function, and SeparateRow inlined into it, use SSSE3 without
  // compiling the whole file for it. It must run only on a processor that supports SSSE3.
  __attribute__((target("ssse3"))) static void Run(const PixelRows& in, const PixelPlanes& out, std::size_t pixels) {
    SeparateRow<kSource, kOverlay, kInvert>(in.page, in.blackText, in.underText, in.overlayText, out.red, out.green,
                                            out.blue, out.black, out.overlay, pixels);
  }
};

template <Byte kSource, bool kOverlay, bool kInvert>
struct Avx2 {
  // Same as Ssse3 but compiled for AVX2, and it may run only where AVX2 is present.
  __attribute__((target("avx2"))) static void Run(const PixelRows& in, const PixelPlanes& out, std::size_t pixels) {
    SeparateRow<kSource, kOverlay, kInvert>(in.page, in.blackText, in.underText, in.overlayText, out.red, out.green,
                                            out.blue, out.black, out.overlay, pixels);
  }
};
#endif

}  // namespace

VectorSet BestVectorSet() {
#if defined(__x86_64__) || defined(__i386__)
  // The static local is initialised once, on the first call. AVX2 is preferred over SSSE3, and
  // SSSE3 over the baseline.
  static const VectorSet best = __builtin_cpu_supports("avx2")    ? VectorSet::kAvx2
                                : __builtin_cpu_supports("ssse3") ? VectorSet::kSsse3
                                                                  : VectorSet::kBaseline;
  return best;
#else
  // Other architectures have only the baseline build.
  return VectorSet::kBaseline;
#endif
}

PixelRowKernel PixelRowKernelFor(const PixelSteps& steps, VectorSet set) {
  switch (set) {
#if defined(__x86_64__) || defined(__i386__)
    // The set is not checked against the processor here; an unsupported set passed in still
    // returns that set's kernel.
    case VectorSet::kAvx2: return Pick<Avx2>(steps);
    case VectorSet::kSsse3: return Pick<Ssse3>(steps);
#endif
    // kBaseline, and on other architectures every set, gets the baseline kernel.
    default: return Pick<Baseline>(steps);
  }
}

}  // namespace zk::graphics
