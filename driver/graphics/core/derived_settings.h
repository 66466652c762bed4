// What a device derives once from the job's settings record when it is
// created: orientation, resolution, halftone tables, colour kind, render
// flags and buffer sizes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "driver/settings/devmode_layout.h"

namespace zk::graphics {

inline constexpr DWORD kPortrait = 1;
inline constexpr DWORD kLandscape = 2;

// Pixel layout of the device, from the colour mode. Only kinds 2 and 3 get
// a drawing surface.
inline constexpr DWORD kColourKindMono = 0;       // colour mode 0
inline constexpr DWORD kColourKindGrey = 1;       // colour mode 1
inline constexpr DWORD kColourKindRgb = 2;        // modes 2 and 3: pixel bytes red, green, blue
inline constexpr DWORD kColourKindBgr = 3;        // modes 2 and 3 with option word 2: blue, green, red

constexpr bool ColourKindHasSurface(DWORD kind) { return kind == kColourKindRgb || kind == kColourKindBgr; }

// A colour index of the surface (a brush's solid colour) as a Windows colour
// value, red in the low byte, so that it compares with colours the settings
// store. Kind 3 keeps blue in the low byte.
constexpr DWORD ColorRefOfSurfaceColour(DWORD kind, DWORD index) {
  if (kind != kColourKindBgr) return index;
  return ((index & 0xFFu) << 16) | (index & 0xFF00u) | ((index >> 16) & 0xFFu);
}

// RenderFlags bits.
inline constexpr DWORD kRenderMonoBase = 0x50;
inline constexpr DWORD kRenderMonoOption1 = 0x01;
inline constexpr DWORD kRenderColourBase = 0x40;
inline constexpr DWORD kRenderTrackRows = 0x100;    // drawn-area tracking: extents per line
inline constexpr DWORD kRenderTrackRects = 0x400;   // drawn-area tracking: merged rectangles
inline constexpr DWORD kRenderTrackRectsLarge = 0x800;
inline constexpr DWORD kRenderTrackRectMask = 0x3C00;
inline constexpr DWORD kRenderStretchKeep = 0x20;        // stretch option 1
inline constexpr DWORD kRenderStretchHalftone = 0x40000;  // stretch option 2
inline constexpr DWORD kRenderStretchColour = 0x80000;    // stretch option 3

// Surface kinds.
inline constexpr DWORD kSurfaceEngineBitmap = 1;

// Halftone table types.
inline constexpr DWORD kHalftoneNone = 0;
inline constexpr DWORD kHalftoneSingle = 1;     // one threshold
inline constexpr DWORD kHalftoneCells = 2;      // as kHalftoneCells8, full ink at 255
inline constexpr DWORD kHalftoneMatrix8 = 3;    // 8 x 8 thresholds
inline constexpr DWORD kHalftoneMatrix16 = 4;   // 16 x 16 thresholds
inline constexpr DWORD kHalftoneCells8 = 10;    // 8-byte cells by grey level

inline constexpr std::size_t kHalftoneDataBytes = 1024;

struct HalftoneTable {
  DWORD type = kHalftoneNone;
  std::array<std::uint8_t, kHalftoneDataBytes> data{};
};

// The bytes a table type uses.
std::size_t HalftoneTableBytes(DWORD type);

// The built-in 8 x 8 threshold matrix, row by row.
extern const std::array<std::uint8_t, 64> kBuiltInThresholds;

inline constexpr std::size_t kScratchBufferCount = 5;
inline constexpr std::size_t kFirstScratchBytes = 0x30000;
// The slots text drawing keeps its two copies of the text box in (what was
// under it, what was drawn); they have no size of their own and grow as
// drawing needs.
inline constexpr std::size_t kTextBeforeScratch = 1;
inline constexpr std::size_t kTextDrawnScratch = 2;
static_assert(kTextDrawnScratch < kScratchBufferCount);

struct DerivedSettings {
  DWORD orientation = kPortrait;
  DWORD xResolution = 0;
  DWORD yResolution = 0;
  DWORD diagonal = 0;
  HalftoneTable tableA{};
  HalftoneTable tableB{};
  settings::HalftoneInfoFields devHtInfo{};
  settings::ColorAdjustmentFields colorAdjustment{};
  DWORD copies = 0;  // the count SETCOPYCOUNT stores
  DWORD outputBufferSize = 0;
  DWORD surfaceKind = 0;
  DWORD colourKind = kColourKindMono;
  DWORD renderFlags = 0;
  DWORD trackerRectCount = 0;  // 0: by the render flags
  std::array<DWORD, kScratchBufferCount> scratchSizes{};
};

DWORD ColourKindOf(const settings::DriverOptions& options);
DWORD RenderFlagsOf(const settings::DriverOptions& options);

DerivedSettings DeriveSettings(const settings::DriverSettingsRecord& record);

constexpr bool IsPortrait(const DerivedSettings& derived) { return derived.orientation == kPortrait; }

// The halftone tables, DEVHTINFO and COLORADJUSTMENT a device works with.
struct HalftoneInUse {
  HalftoneTable tableA{};
  HalftoneTable tableB{};
  settings::HalftoneInfoFields devHtInfo{};
  settings::ColorAdjustmentFields colorAdjustment{};
};

// A table without a type falls back to the built-in matrix; without table B
// the model's default DEVHTINFO and COLORADJUSTMENT are used.
HalftoneInUse SelectHalftone(const DerivedSettings& derived);

}  // namespace zk::graphics
