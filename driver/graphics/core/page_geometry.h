// The page of a device: paper and printable sizes in 0.1 mm and in dots,
// the band parameters, and the one band the surface is drawn in.
#pragma once

#include <cstdint>

#include "driver/graphics/core/derived_settings.h"
#include "driver/settings/devmode_layout.h"
#include "platform/gdi/types.h"

namespace zk::graphics {

struct PageGeometry {
  LONG paperWidth = 0;  // 0.1 mm, in the page's orientation
  LONG paperHeight = 0;
  LONG printableWidth = 0;
  LONG printableHeight = 0;
  LONG paperWidthDots = 0;
  LONG paperHeightDots = 0;
  LONG printableWidthDots = 0;
  LONG printableHeightDots = 0;
  LONG offsetXDots = 0;  // of the printable area
  LONG offsetYDots = 0;
  friend constexpr bool operator==(const PageGeometry&, const PageGeometry&) = default;
};

// Band order kinds.
inline constexpr ULONG kBandOrderPortrait = 17;
inline constexpr ULONG kBandOrderLandscapeTurned = 18;  // landscapeDirection 1
inline constexpr ULONG kBandOrderLandscape = 34;        // landscapeDirection 0

// Layout flags.
inline constexpr ULONG kLayoutBanding = 0x1;
inline constexpr ULONG kLayoutRowRounding = 0x2;

struct BandParameters {
  ULONG minBandCount = 0;
  ULONG maxBandCount = 0;
  ULONG alignment = 0;
  ULONG rowUnit = 0;
  ULONG bandOrder = 0;
  ULONG extraPassFlags = 0;
  ULONG passesPerPage = 0;
  ULONG layoutFlags = 0;
  friend constexpr bool operator==(const BandParameters&, const BandParameters&) = default;
};

// BandEntry flags.
inline constexpr LONG kBandDraw = 0x1;
inline constexpr LONG kBandExtraPassA = 0x4;
inline constexpr LONG kBandExtraPassB = 0x8;

struct BandEntry {
  LONG originX = 0;
  LONG originY = 0;
  LONG width = 0;
  LONG height = 0;
  LONG pageWidth = 0;
  LONG pageHeight = 0;
  LONG stride = 0;  // bytes
  LONG flags = 0;
  friend constexpr bool operator==(const BandEntry&, const BandEntry&) = default;
};

constexpr bool BandIsDrawn(const BandEntry& band) {
  return (band.flags & kBandDraw) != 0 && (band.flags & (kBandExtraPassA | kBandExtraPassB)) == 0;
}

// The surface's one band: the whole printable page.
struct BandLayout {
  LONG width = 0;   // dots
  LONG height = 0;  // dots, of one slice
  LONG stride = 0;  // bytes per row of 24-bit pixels, a multiple of 4
  RECTL clearRect{};  // what clears one slice
  BandEntry entry{};
  ULONG count = 0;
};

PageGeometry ComputePageGeometry(const settings::DriverSettingsRecord& record, const DerivedSettings& derived);
// Nothing for a colour mode above 3.
BandParameters ComputeBandParameters(const settings::DriverOptions& options, const DerivedSettings& derived);
BandLayout LayoutBand(const PageGeometry& geometry);

// Bytes of a row of `width` 24-bit pixels, rounded up to a multiple of 4.
constexpr LONG RowStride24(LONG width) { return (3 * width + 3) / 4 * 4; }

}  // namespace zk::graphics
