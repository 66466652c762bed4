/*
 * Maps a document page number to its card side, its index within that side and whether it ends
 * that side. It counts each side's pages from the side's settings, then takes the page number
 * modulo the card's page count. The side mode decides whether a card is the front's pages alone or
 * the front's pages followed by the back's.
 */
#include "driver/graphics/core/card_pages.h"

#include "spoolstream/spool_record.h"

namespace zk::graphics {

namespace {

constexpr BYTE kResinKSeparatePage = 64;
constexpr BYTE kUvSeparatePage = 64;

// Position within the card, 1..pagesPerCard.
DWORD PositionInCard(DWORD pageNumber, DWORD pagesPerCard) {
  // Page numbers count from 1, so a remainder of 0 means the card's last page. With 3 pages per
  // card, pages 3 and 6 give position 3 and page 4 gives 1. pagesPerCard is never 0 because
  // SidePageCount always adds 1.
  const DWORD position = pageNumber % pagesPerCard;
  return position == 0 ? pagesPerCard : position;
}

}  // namespace

bool HasSeparateBlackPage(const settings::SideSettings& side) {
  return (side.printMode == settings::kPrintModeColourBlack ||
          side.printMode == settings::kPrintModeColourBlackOverlay) &&
         side.resinKUse == kResinKSeparatePage;
}

bool HasSeparateOverlayPage(const settings::SideSettings& side) {
  return settings::PrintModeHasOverlay(side.printMode) && side.uvMode == kUvSeparatePage;
}

BYTE PrintedSideMode(const settings::JobSettings& job) {
  switch (job.sideMode) {
    case spool::kSideModeOneSide:
    case spool::kSideModeBothSides: return job.sideMode;
    default: return spool::kSideModeNoPrinting;
  }
}

DWORD SidePageCount(const settings::SideSettings& side) {
  return 1 + (HasSeparateBlackPage(side) ? 1 : 0) + (HasSeparateOverlayPage(side) ? 1 : 0);
}

PagePosition PositionOfPage(const settings::PrivateDevmode& devmode, DWORD pageNumber) {
  const DWORD front = SidePageCount(devmode.front);
  switch (PrintedSideMode(devmode.job)) {
    case spool::kSideModeOneSide: {
      const DWORD position = PositionInCard(pageNumber, front);
      return {image::CardSide::kFront, position, position == front};
    }
    case spool::kSideModeBothSides: {
      const DWORD back = SidePageCount(devmode.back);
      const DWORD position = PositionInCard(pageNumber, front + back);
      // Example: with a front of 2 pages and a back of 1, page 3 gives position 3, which is past
      // the front, so it is back index 1 and the last page of the back.
      if (position <= front) return {image::CardSide::kFront, position, position == front};
      return {image::CardSide::kBack, position - front, position == front + back};
    }
    default:
      return {};
  }
}

}  // namespace zk::graphics
