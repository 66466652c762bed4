/*
 * Derives a device's page geometry from the settings record. The paper size comes from the paper
 * table and is swapped for landscape. It is then converted to dots at each axis's resolution, or
 * replaced by the card row's own dot size when the job fixes the page size. The band parameters
 * depend on the colour mode and orientation, and LayoutBand turns the geometry into the one band
 * covering the printable page.
 */
#include "driver/graphics/core/page_geometry.h"

#include <utility>

#include "driver/settings/model_tables.h"

namespace zk::graphics {

namespace {

constexpr LONG kTenthMmPerInch = 254;

// Computed in 64 bits, then truncated: 856 (85.6 mm) at 300 gives 256800 / 254 = 1011.
LONG ToDots(LONG tenthMm, DWORD resolution) {
  return static_cast<LONG>(static_cast<std::int64_t>(tenthMm) * resolution / kTenthMmPerInch);
}

// The job's card row; an unknown card id gives the model's default card.
const settings::CardEntry& JobCard(const settings::DriverSettingsRecord& record) {
  const auto cards = settings::Model().cards;
  // A negative row means the card id was not found.
  const int row = settings::FindCardIndex(record.devmode.job.cardId);
  return cards[row >= 0 ? static_cast<std::size_t>(row) : settings::kDefaultRow];
}

}  // namespace

PageGeometry ComputePageGeometry(const settings::DriverSettingsRecord& record, const DerivedSettings& derived) {
  const auto paperRow = settings::FindPaperIndex(record.devmode.options.paperId);
  const settings::Extent paper =
      settings::GetPaperExtent(record, paperRow >= 0 ? static_cast<std::size_t>(paperRow) : settings::kDefaultRow);
  const bool portrait = IsPortrait(derived);

  PageGeometry g;
  // In landscape, width and length swap, so paperWidth is always the horizontal extent.
  g.paperWidth = static_cast<LONG>(portrait ? paper.width : paper.length);
  g.paperHeight = static_cast<LONG>(portrait ? paper.length : paper.width);
  // The driver keeps no margins.
  g.printableWidth = g.paperWidth;
  g.printableHeight = g.paperHeight;
  g.offsetXDots = 0;
  g.offsetYDots = 0;

  // The resolutions swap with the axes: in landscape the horizontal axis uses yResolution.
  const DWORD horizontalRes = portrait ? derived.xResolution : derived.yResolution;
  const DWORD verticalRes = portrait ? derived.yResolution : derived.xResolution;
  g.paperWidthDots = ToDots(g.paperWidth, horizontalRes);
  g.paperHeightDots = ToDots(g.paperHeight, verticalRes);
  g.printableWidthDots = ToDots(g.printableWidth, horizontalRes);
  g.printableHeightDots = ToDots(g.printableHeight, verticalRes);

  // Only the dot sizes are replaced; the 0.1 mm sizes stay those of the paper table.
  if (record.devmode.job.fixedPageSize != 0) {
    // The card's own dot size, so that a page maps one to one onto a plane.
    const settings::CardEntry& card = JobCard(record);
    g.paperWidthDots = static_cast<LONG>(portrait ? card.width300 : card.length300);
    g.paperHeightDots = static_cast<LONG>(portrait ? card.length300 : card.width300);
    g.printableWidthDots = g.paperWidthDots - g.offsetXDots;
    g.printableHeightDots = g.paperHeightDots - g.offsetYDots;
  }
  return g;
}

BandParameters ComputeBandParameters(const settings::DriverOptions& options, const DerivedSettings& derived) {
  BandParameters b;
  if (options.colorMode > 3) return b;
  b.minBandCount = 1;
  b.maxBandCount = 1;
  b.alignment = 4;
  b.rowUnit = 1;
  if (IsPortrait(derived)) {
    b.bandOrder = kBandOrderPortrait;
  } else {
    // landscapeDirection 1 picks the turned order; any other value picks the plain landscape
    // order.
    b.bandOrder = options.landscapeDirection == 1 ? kBandOrderLandscapeTurned : kBandOrderLandscape;
  }
  b.extraPassFlags = 0;
  b.passesPerPage = 0;
  return b;
}

BandLayout LayoutBand(const PageGeometry& geometry) {
  BandLayout band;
  band.width = geometry.printableWidthDots;
  band.height = geometry.printableHeightDots;
  band.stride = RowStride24(band.width);
  // Covers the stride's padding pixels too: width 1011 gives stride 3036 and a clear width of
  // 1012.
  band.clearRect = {0, 0, band.stride / 3, band.height};
  band.entry = {0, 0, band.width, band.height, band.width, band.height, band.stride, kBandDraw};
  band.count = 1;
  return band;
}

}  // namespace zk::graphics
