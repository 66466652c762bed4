// Which planes a page supplies and where each comes from: the page kinds, the
// black and overlay sources, the security plane, the side's turn and the
// overlay record's parameter.
#pragma once

#include <array>
#include <cstdint>

#include "driver/graphics/core/card_pages.h"
#include "driver/graphics/image/page_geometry.h"
#include "driver/settings/devmode_layout.h"

namespace zk::graphics {

struct PageKindPlanes {
  bool colour = false;  // yellow, magenta, cyan
  bool black = false;
  bool overlay = false;
};

// By kind 0..7.
inline constexpr std::array<PageKindPlanes, 8> kPageKinds{{
    {false, false, false},
    {true, false, false},
    {false, true, false},
    {false, false, true},
    {true, true, false},
    {true, false, true},
    {false, true, true},
    {true, true, true},
}};

using PageKind = std::uint8_t;

constexpr PageKindPlanes PlanesOf(PageKind kind) { return kind < kPageKinds.size() ? kPageKinds[kind] : PageKindPlanes{}; }

// The kind of the side's page at indexInSide (1 colour page, 2, 3).
PageKind PageKindOf(const settings::SideSettings& side, DWORD indexInSide);

// Black sources: text in pure black (16 clears the colour under it, 17
// prints what the text covered), pure black colour (32 clears it, 33 keeps
// it), the grey of the whole page (64). Overlay sources: none (16), text in
// the overlay colour (17), files (18), both (19), the page's grey (64).
inline constexpr BYTE kBlackFromText = 16;
inline constexpr BYTE kBlackFromTextOverColour = 17;
inline constexpr BYTE kBlackFromColour = 32;
inline constexpr BYTE kBlackFromColourWithYmc = 33;
inline constexpr BYTE kFromPageGrey = 64;
inline constexpr BYTE kOverlayFromText = 17;
inline constexpr BYTE kOverlayFromFiles = 18;
inline constexpr BYTE kOverlayFromTextAndFiles = 19;

// 0 for a kind without that plane.
BYTE BlackSourceOf(PageKind kind, const settings::SideSettings& side);
BYTE OverlaySourceOf(PageKind kind, const settings::SideSettings& side);
bool HasSecurityPlane(PageKind kind, const settings::SideSettings& side);

// The job's orientation (kPortrait or kLandscape) as the image operations
// name it; anything but portrait is landscape.
image::PageOrientation ImageOrientationOf(DWORD jobOrientation);

// Parameter word of REC_PLANE_OVERLAY.
std::uint32_t OverlayRecordParameter(const settings::OverlaySettings& overlay, const settings::SideSettings& side,
                                     bool turned);

}  // namespace zk::graphics
