/*
 * Maps a side's print mode and page index to a page kind, which indexes kPageKinds to give the
 * planes that page supplies. It also picks each kind's black and overlay sources. The colour page
 * drops its black or overlay plane when the side prints that plane as a separate page.
 */
#include "driver/graphics/core/panel_rules.h"

#include "driver/graphics/core/derived_settings.h"
#include "spoolstream/spool_record.h"

namespace zk::graphics {

namespace {

PageKind ColourPageKind(const settings::SideSettings& side) {
  const bool black = HasSeparateBlackPage(side);
  const bool overlay = HasSeparateOverlayPage(side);
  switch (side.printMode) {
    case settings::kPrintModeColour: return 1;
    case settings::kPrintModeBlack: return 2;
    // With a separate black page, page 1 is kind 1 and page 2 is kind 2; without one, page 1 is
    // kind 4, carrying both.
    case settings::kPrintModeColourBlack: return black ? 1 : 4;
    case settings::kPrintModeColourOverlay: return overlay ? 1 : 5;
    case settings::kPrintModeBlackOverlay: return overlay ? 2 : 6;
    case settings::kPrintModeColourBlackOverlay:
      if (black && overlay) return 1;
      if (black) return 5;
      if (overlay) return 4;
      return 7;
    // An unknown print mode gives kind 0, with no planes.
    default: return 0;
  }
}

}  // namespace

PageKind PageKindOf(const settings::SideSettings& side, DWORD indexInSide) {
  switch (indexInSide) {
    case 1: return ColourPageKind(side);
    case 2: return HasSeparateBlackPage(side) ? 2 : 3;
    case 3: return 3;
    default: return 0;
  }
}

BYTE BlackSourceOf(PageKind kind, const settings::SideSettings& side) {
  // Kinds 2 and 6 take black from the page's grey; kinds 4 and 7 take it from the side's
  // resinKUse.
  if (kind == 2 || kind == 6) return kFromPageGrey;
  if (kind == 4 || kind == 7) return side.resinKUse;
  return 0;
}

BYTE OverlaySourceOf(PageKind kind, const settings::SideSettings& side) {
  if (kind == 3) return kFromPageGrey;
  if (kind == 5 || kind == 6 || kind == 7) return side.uvMode;
  return 0;
}

bool HasSecurityPlane(PageKind kind, const settings::SideSettings& side) {
  return PlanesOf(kind).black && side.securityErase == 1;
}

image::PageOrientation ImageOrientationOf(DWORD jobOrientation) {
  return jobOrientation == kPortrait ? image::PageOrientation::kPortrait : image::PageOrientation::kLandscape;
}

std::uint32_t OverlayRecordParameter(const settings::OverlaySettings& overlay, const settings::SideSettings& side,
                                     bool turned) {
  std::uint8_t film = 2;
  // A uvFilmPanels value of 1 gives film 0, 2 gives film 1, and anything else gives film 2.
  if (overlay.uvFilmPanels == 1) film = 0;
  if (overlay.uvFilmPanels == 2) film = 1;
  std::uint8_t position = side.macAddressPosition;
  // A turned side maps position 1 to 2 and any other value to 1.
  if (turned) position = position == 1 ? 2 : 1;
  return spool::EncodeOverlayParameter({film, position});
}

}  // namespace zk::graphics
