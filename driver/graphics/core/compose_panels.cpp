/*
 * Turns a rendered page's slices into the spool records of one card side. ComposePanels gathers
 * the device's slices and a writer bound to the device's stream. ComposePage finds the page's
 * place on its card and separates pixels into planes held in one block that ComposeWork keeps
 * across pages. It then turns red, green and blue into yellow, magenta and cyan, rotates the
 * planes and clears print areas. Colour, black, security and mask planes are written after the
 * printer-settings record only when they hold ink, and the overlay whenever the page kind supplies
 * one. An overlay or look-up-table file error fails the job and writes an error record instead of
 * the planes.
 */
#include "driver/graphics/core/compose_panels.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string>

#include "driver/graphics/core/card_pages.h"
#include "driver/graphics/core/derived_settings.h"
#include "driver/graphics/core/page_separation.h"
#include "driver/graphics/core/panel_rules.h"
#include "driver/graphics/core/page_pixels.h"
#include "driver/graphics/core/security_strips.h"
#include "driver/graphics/core/spool_output.h"
#include "driver/graphics/core/surface.h"
#include "driver/graphics/image/black_gamma.h"
#include "driver/graphics/image/cmy.h"
#include "driver/colour/colour_adjust.h"
#include "driver/graphics/image/empty_test.h"
#include "driver/graphics/image/error_diffusion.h"
#include "driver/graphics/image/grey.h"
#include "driver/graphics/image/lut_apply.h"
#include "driver/graphics/image/overlay_loader.h"
#include "driver/graphics/image/print_area.h"
#include "driver/graphics/image/rotate.h"
#include "driver/graphics/image/security_pattern.h"
#include "driver/graphics/image/side_turn.h"
#include "driver/settings/model_tables.h"

namespace zk::graphics {

namespace {

using image::kPlaneBytes;
using image::kPlaneRowBytes;
using image::kPlaneRows;
using image::PlaneSpan;
using spool::SpoolRecordType;

// Full ink value: the diffused black plane is stored as 255 minus each dot.
constexpr std::uint8_t kInk = 255;
// Grey this light prints no black.
constexpr std::uint8_t kBlackGreyCutoff = 250;

// Positions of the planes in the block; kPlaneCount sizes the block, eight planes of kPlaneBytes
// each. kScratch only receives the pattern file read for the security plane.
enum PlaneIndex : std::size_t { kRed, kGreen, kBlue, kBlack, kOverlay, kMask, kSecurity, kScratch, kPlaneCount };

// The page's eight planes, in the block the document keeps.
class PagePlanes {
 public:
  // The block comes from the document's ComposeWork, so its bytes are whatever the previous page
  // left. That is why the black, overlay and mask planes are filled with 0 before use.
  bool Allocate(ComposeWork& work) {
    block_ = work.Block(kPlaneCount * kPlaneBytes);
    return block_ != nullptr;
  }
  PlaneSpan operator[](PlaneIndex index) const { return {block_ + index * kPlaneBytes, kPlaneBytes}; }
  image::RgbPlanes Rgb() const { return {(*this)[kRed], (*this)[kGreen], (*this)[kBlue]}; }

 private:
  std::uint8_t* block_ = nullptr;
};

void Fill(PlaneSpan plane, std::uint8_t value) { std::memset(plane.data(), value, plane.size()); }

// After the black gamma, each dot whose grey level is 250 or more becomes kWhite. The plane is
// then error-diffused in place and inverted against kInk.
void BlackFromPageGrey(const settings::DitherSettings& dither, const PagePlanes& planes) {
  (void)image::ApplyBlackGamma(dither, planes.Rgb());
  const std::uint8_t* red = planes[kRed].data();
  const std::uint8_t* green = planes[kGreen].data();
  const std::uint8_t* blue = planes[kBlue].data();
  std::uint8_t* black = planes[kBlack].data();
  for (std::size_t i = 0; i < kPlaneBytes; ++i) {
    const std::uint8_t grey = image::GreyLevel(red[i], green[i], blue[i]);
    black[i] = grey >= kBlackGreyCutoff ? kWhite : grey;
  }
  const std::span<std::uint8_t, kPlaneBytes> dots(black, kPlaneBytes);
  image::DiffuseToBlack(dots, dots);
  for (std::size_t i = 0; i < kPlaneBytes; ++i) black[i] = static_cast<std::uint8_t>(kInk - black[i]);
}

// Dots that exactly match the side's no-print colour are set to 0 in red, green and blue before
// the overlay takes each dot's grey level. The colour planes keep that change.
void OverlayFromPageGrey(const PagePlanes& planes, DWORD noPrintColor) {
  const image::Rgb none = image::RgbFromColorRef(noPrintColor);
  std::uint8_t* red = planes[kRed].data();
  std::uint8_t* green = planes[kGreen].data();
  std::uint8_t* blue = planes[kBlue].data();
  std::uint8_t* overlay = planes[kOverlay].data();
  for (std::size_t i = 0; i < kPlaneBytes; ++i) {
    if (red[i] == none.red && green[i] == none.green && blue[i] == none.blue) red[i] = green[i] = blue[i] = 0;
    overlay[i] = image::GreyLevel(red[i], green[i], blue[i]);
  }
}

// The field's text up to its first null, or the whole field when it holds none.
std::u16string FieldText(std::span<const WCHAR> field) {
  const auto end = std::find(field.begin(), field.end(), u'\0');
  return {field.begin(), end};
}

// The report of the failed file: the overlay's when its loading failed,
// else the look-up table's.
void ReportFileError(settings::PrivateDevmode& devmode, const image::OverlayLoadResult& overlay, ResultCode lutCode,
                     const PanelWriter& writer) {
  // Marks the job failed, so ComposePage returns at its first check for every later page of this
  // devmode.
  devmode.job.jobFailed = 1;
  spool::FileErrorReport report;
  if (overlay.code != kResultSuccess) {
    report.errorCode = overlay.code;
    // The path is added only when the failed index lies inside the overlay entries; otherwise the
    // report carries the error code alone.
    if (overlay.failedIndex && *overlay.failedIndex < devmode.overlay.entries.size()) {
      report.path = FieldText(devmode.overlay.entries[*overlay.failedIndex].overlayFile);
    }
  } else {
    report.errorCode = lutCode;
    if (const auto entry = settings::SelectedLutEntry(devmode.lut)) {
      report.path = FieldText(devmode.lut.lutPaths[*entry]);
    }
  }
  // When encoding fails, no record is written, but the job stays failed.
  if (const auto bytes = spool::EncodeFileErrorReport(report)) {
    writer.record(SpoolRecordType::REC_FILE_ERROR, *bytes, 0);
  }
}

}  // namespace

// This overload uses a ComposeWork of its own, so the block is allocated for this page and freed
// on return, and a missing pattern file is looked for again on the next call.
void ComposePage(settings::PrivateDevmode& devmode, DWORD pageNumber, const PageSlices& slices,
                 const PanelWriter& writer) {
  ComposeWork work;
  ComposePage(devmode, pageNumber, slices, writer, work);
}

void ComposePage(settings::PrivateDevmode& devmode, DWORD pageNumber, const PageSlices& slices,
                 const PanelWriter& writer, ComposeWork& work) {
  const settings::JobSettings& job = devmode.job;
  // No record at all is written, not even printer settings, when the job prints nothing, has
  // already failed, has an unknown card, has slices with no mapping, or cannot get a block.
  if (PrintedSideMode(job) == spool::kSideModeNoPrinting || job.jobFailed != 0) return;
  if (settings::FindCardIndex(job.cardId) < 0) return;
  const auto mapping = MappingOf(slices);
  if (!mapping) return;
  PagePlanes planes;
  if (!planes.Allocate(work)) return;

  const PagePosition position = PositionOfPage(devmode, pageNumber);
  const settings::SideSettings& side = position.side == image::CardSide::kBack ? devmode.back : devmode.front;
  // A page with no side (printing off or an unknown side mode) gets kind 0. It still writes the
  // printer-settings record below but no planes.
  const PageKind kind = !position.side ? PageKind{0} : PageKindOf(side, position.indexInSide);
  const PageKindPlanes supplies = PlanesOf(kind);
  const image::PageOrientation orientation = ImageOrientationOf(job.orientation);
  const image::CardSide cardSide = position.side.value_or(image::CardSide::kFront);
  // Computed from orientation, card side and the side's 180-degree setting; it decides whether the
  // ink and overlay planes are turned.
  const bool turned = image::SidePlanesTurned(orientation, cardSide, side.rotate180);

  // Separation. The dot-by-dot steps go with the one pass over the page;
  // the inversion too when nothing between needs red, green and blue.
  image::OverlayLoadResult overlayLoad;
  const bool inkPlanes = supplies.colour || supplies.black;
  const BYTE blackSource = BlackSourceOf(kind, side);
  const BYTE overlaySource = OverlaySourceOf(kind, side);
  // The inversion joins the pass only when no colour adjustment follows and black is not derived
  // from the page grey afterwards, since both of those read red, green and blue.
  const bool invertInPass = inkPlanes && devmode.color.colorEnabled != 1 && blackSource != kFromPageGrey;
  if (kind != 0) {
    Fill(planes[kBlack], 0);
    Fill(planes[kOverlay], 0);
    // Overlay files load into the overlay plane just cleared, before separation. A failed entry's
    // index is stored in the printer settings.
    if (overlaySource == kOverlayFromFiles || overlaySource == kOverlayFromTextAndFiles) {
      overlayLoad = image::LoadOverlayBitmaps(devmode.overlay, side.noPrintColor, orientation, cardSide,
                                              planes[kOverlay]);
      if (overlayLoad.failedIndex) {
        devmode.printerSettings.failedOverlayIndex = static_cast<DWORD>(*overlayLoad.failedIndex);
      }
    }
    const PixelSteps steps{
        .blackSource = blackSource,
        .overlayFromText = overlaySource == kOverlayFromText || overlaySource == kOverlayFromTextAndFiles,
        .invert = invertInPass,
    };
    SeparatePixels(slices, *mapping, steps,
                   {planes[kRed].data(), planes[kGreen].data(), planes[kBlue].data(), planes[kBlack].data(),
                    planes[kOverlay].data()});
    if (blackSource == kFromPageGrey) BlackFromPageGrey(devmode.dither, planes);
    if (overlaySource == kFromPageGrey) OverlayFromPageGrey(planes, side.noPrintColor);
  }

  // Written for every page that passes the first checks, kind 0 included, and always before any
  // plane record.
  writer.printerSettings();
  if (kind == 0) return;

  const bool areas = devmode.area.areaEnabled == 1;
  // After inversion, blue carries yellow, green carries magenta and red carries cyan.
  const PlaneSpan ink[] = {planes[kBlue], planes[kGreen], planes[kRed], planes[kBlack]};  // Y, M, C, K
  ResultCode lutCode = kResultSuccess;
  if (inkPlanes) {
    if (devmode.color.colorEnabled == 1) (void)image::ApplyColorAdjust(devmode.color, planes.Rgb());
    if (!invertInPass) (void)image::InvertToCmy(planes.Rgb());
    // An index outside the table's entries selects no table, like -1.
    if (devmode.lut.lutEnabled == 1 && settings::SelectedLutEntry(devmode.lut)) {
      // The table's result is held until turning and area clearing are done; only then does it
      // decide whether an error report replaces the planes.
      lutCode = image::ApplyLutFile(devmode.lut, {planes[kRed], planes[kGreen], planes[kBlue], planes[kBlack]});
    }
    for (const PlaneSpan plane : ink) {
      if (turned) (void)image::TurnPlane180(plane);
      if (areas) (void)image::ApplyPrintAreas(devmode.area, plane, image::PrintAreaMode::kClear, cardSide);
    }
  }
  // A failure in either file stops the page before any plane record, though the printer-settings
  // record has already gone out.
  if (overlayLoad.code != kResultSuccess || lutCode != kResultSuccess) {
    ReportFileError(devmode, overlayLoad, lutCode, writer);
    return;
  }

  // Yellow, magenta and cyan are written together when any one of them holds ink; when all three
  // are empty, none is written.
  if (supplies.colour &&
      (image::IsPlaneNonEmpty(ink[0]) || image::IsPlaneNonEmpty(ink[1]) || image::IsPlaneNonEmpty(ink[2]))) {
    writer.record(SpoolRecordType::REC_PLANE_Y, ink[0], 0);
    writer.record(SpoolRecordType::REC_PLANE_M, ink[1], 0);
    writer.record(SpoolRecordType::REC_PLANE_C, ink[2], 0);
  }
  const bool black = supplies.black && image::IsPlaneNonEmpty(planes[kBlack]);
  if (black) writer.record(SpoolRecordType::REC_PLANE_K, planes[kBlack], 0);

  // Only when black was written: the security plane starts as a copy of black with its strips
  // transformed, then ORs in the pattern file when it can be read.
  if (black && HasSecurityPlane(kind, side)) {
    const PlaneSpan security = planes[kSecurity];
    std::memcpy(security.data(), planes[kBlack].data(), kPlaneBytes);
    TransformSecurityStripsInPlace(security, orientation);
    // A document that found no pattern file does not look for it again.
    if (!work.PatternMissing()) {
      const PlaneSpan scratch = planes[kScratch];
      if (image::ReadSecurityPattern(scratch)) {
        image::OrPlane(security, scratch);
      } else {
        work.NotePatternMissing();
      }
    }
    if (image::IsPlaneNonEmpty(security)) writer.record(SpoolRecordType::REC_PLANE_SECURITY, security, 0);
  }

  if (supplies.overlay) {
    const PlaneSpan overlay = planes[kOverlay];
    if (turned) (void)image::TurnPlane180(overlay);
    if (areas) (void)image::ApplyPrintAreas(devmode.area, overlay, image::PrintAreaMode::kClear, cardSide);
    // Written whenever the kind supplies an overlay, even when empty, with a parameter taken from
    // the overlay settings, the side and the turn.
    writer.record(SpoolRecordType::REC_PLANE_OVERLAY, overlay,
                  OverlayRecordParameter(devmode.overlay, side, turned));
  }

  // The mask goes only with the side's first page. It is built from the print areas on a cleared
  // plane.
  if (position.indexInSide == 1 && areas) {
    const PlaneSpan mask = planes[kMask];
    Fill(mask, 0);
    (void)image::ApplyPrintAreas(devmode.area, mask, image::PrintAreaMode::kMask, cardSide);
    if (image::IsPlaneNonEmpty(mask)) writer.record(SpoolRecordType::REC_PLANE_MASK, mask, 0);
  }
}

// Does nothing until the page is separated. The slices' bytes, shape and pixel order come from the
// device's band, and both writer callbacks go to the device's stream.
void ComposePanels(DriverPdev& pdev) {
  if (!PageIsSeparated(pdev)) return;
  const auto stride = static_cast<std::int64_t>(pdev.band.stride);
  const PageSlices slices{
      .page = SliceBytes(pdev, Slice::PageSlice),
      .blackText = SliceBytes(pdev, Slice::BlackTextSlice),
      .underText = SliceBytes(pdev, Slice::UnderTextSlice),
      .overlayText = SliceBytes(pdev, Slice::OverlayTextSlice),
      .width = pdev.band.width,
      .height = pdev.band.height,
      .stride = stride,
      .bgr = pdev.derived.colourKind == kColourKindBgr,
  };
  const PanelWriter writer{
      .printerSettings = [&pdev] { return WritePrinterSettings(pdev); },
      .record = [&pdev](SpoolRecordType type, std::span<const std::uint8_t> payload,
                        std::uint32_t parameter) { return WriteSpoolRecord(pdev, type, payload, parameter); },
  };
  // Passes the device's own ComposeWork, so the block and the pattern-file state last across the
  // document's pages.
  ComposePage(pdev.settings.devmode, pdev.pageNumber, slices, writer, pdev.composeWork);
}

}  // namespace zk::graphics
