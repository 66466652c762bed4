// Where a page of the document falls on its card. A card side takes one to
// three pages (its colour page, and a separate black page and a separate
// overlay page when its settings ask for them); the front side's pages come
// first, then the back side's, card after card as the page numbers run.
#pragma once

#include <optional>

#include "driver/graphics/image/page_geometry.h"
#include "driver/settings/devmode_layout.h"

namespace zk::graphics {

// Whether a side has its black, or its overlay, on a page of its own.
bool HasSeparateBlackPage(const settings::SideSettings& side);
bool HasSeparateOverlayPage(const settings::SideSettings& side);

// The side mode the driver acts on: one side, both sides, or no printing,
// which an unknown stored value also means, in the stream as everywhere.
BYTE PrintedSideMode(const settings::JobSettings& job);

// Pages one side takes.
DWORD SidePageCount(const settings::SideSettings& side);

struct PagePosition {
  std::optional<image::CardSide> side;  // none: printing is off or the side mode is unknown
  DWORD indexInSide = 1;                // 1 = the side's colour page
  bool lastOfSide = true;
  friend constexpr bool operator==(const PagePosition&, const PagePosition&) = default;
};

// The position of page `pageNumber` (counted from 1) of the document.
PagePosition PositionOfPage(const settings::PrivateDevmode& devmode, DWORD pageNumber);

}  // namespace zk::graphics
