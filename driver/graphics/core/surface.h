// The device's drawing surface: one 24-bit top-down engine bitmap as wide as
// the page and five page heights tall, each page height a slice:
//
//   0 PageSlice         the page as GDI and the hooks draw it
//   1 BlackTextSlice    bytes of text drawn in pure black
//   2 UnderTextSlice    what black text covered in PageSlice
//   3 SpareSlice        cleared with the others, never drawn or read
//   4 OverlayTextSlice  bytes of text drawn in the side's overlay text colour
//
// All slices are white (every byte 255) at the start of each page. The
// surface lives with its work areas, scratch buffers and tracker lists from
// DrvEnableSurface to DrvDisableSurface.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "driver/graphics/core/pdev.h"

namespace zk::graphics {

// A colour byte at full intensity: white on the drawn page.
inline constexpr std::uint8_t kWhite = 255;

enum class Slice : std::size_t {
  PageSlice = 0,
  BlackTextSlice = 1,
  UnderTextSlice = 2,
  SpareSlice = 3,
  OverlayTextSlice = 4,
};
inline constexpr std::size_t kSliceCount = 5;

// The drawing calls the surface hooks.
inline constexpr FLONG kSurfaceHooks = HOOK_BITBLT | HOOK_STRETCHBLT | HOOK_PLGBLT | HOOK_TEXTOUT | HOOK_PAINT |
                                       HOOK_STROKEPATH | HOOK_FILLPATH | HOOK_STROKEANDFILLPATH | HOOK_LINETO |
                                       HOOK_COPYBITS | HOOK_STRETCHBLTROP | HOOK_TRANSPARENTBLT |
                                       HOOK_ALPHABLEND | HOOK_GRADIENTFILL;
static_assert(kSurfaceHooks == 0x3A5FF);

// Creates the surface, associates it with the engine's device and makes the
// work areas, scratch buffers and tracker lists. On failure everything made
// is freed again and false is returned.
bool CreateSurface(DriverPdev& pdev);
void DestroySurface(DriverPdev& pdev);

bool HasSurface(const DriverPdev& pdev);

// The bytes of one slice (row stride x page height); empty without a surface.
std::span<std::uint8_t> SliceBytes(DriverPdev& pdev, Slice slice);

void PaintSlicesWhite(DriverPdev& pdev);
void ClearSlice(DriverPdev& pdev, Slice slice);
void ClearTrackerLists(DriverPdev& pdev);

}  // namespace zk::graphics
