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
#include "driver/graphics/core/security_strips.h"
#include "driver/graphics/core/spool_output.h"
#include "driver/graphics/core/surface.h"
#include "driver/graphics/image/black_gamma.h"
#include "driver/graphics/image/cmy.h"
#include "driver/graphics/image/colour_adjust.h"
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

constexpr std::uint8_t kWhite = 255;
constexpr std::uint8_t kInk = 255;
// Grey this light prints no black.
constexpr std::uint8_t kBlackGreyCutoff = 250;

enum PlaneIndex : std::size_t { kRed, kGreen, kBlue, kBlack, kOverlay, kMask, kSecurity, kScratch, kPlaneCount };

// The page's eight planes, one block for the page; null when it cannot be had.
class PagePlanes {
 public:
  bool Allocate() {
    block_.reset(new (std::nothrow) std::uint8_t[kPlaneCount * kPlaneBytes]);
    return block_ != nullptr;
  }
  PlaneSpan operator[](PlaneIndex index) const { return {block_.get() + index * kPlaneBytes, kPlaneBytes}; }
  image::RgbPlanes Rgb() const { return {(*this)[kRed], (*this)[kGreen], (*this)[kBlue]}; }

 private:
  std::unique_ptr<std::uint8_t[]> block_;
};

void Fill(PlaneSpan plane, std::uint8_t value) { std::memset(plane.data(), value, plane.size()); }

// The part of the slices that lands on the plane, and how.
struct Mapping {
  image::PageOrientation shape = image::PageOrientation::kLandscape;
  std::int64_t width = 0;  // pixels used of each row
  std::int64_t height = 0;
  std::size_t red = 0;  // byte of each channel within a pixel
  std::size_t blue = 2;
};

std::optional<Mapping> MappingOf(const PageSlices& s) {
  if (s.width <= 0 || s.height <= 0 || s.stride < 3 * s.width) return std::nullopt;
  const auto bytes = static_cast<std::size_t>(s.stride * s.height);
  for (const auto slice : {s.page, s.blackText, s.underText, s.overlayText}) {
    if (slice.size() < bytes) return std::nullopt;
  }
  Mapping m;
  m.shape = s.width >= s.height ? image::PageOrientation::kLandscape : image::PageOrientation::kPortrait;
  const image::PageSize page = image::PageSizeOf(m.shape);
  m.width = std::min(s.width, page.width);
  m.height = std::min(s.height, page.height);
  if (s.bgr) std::swap(m.red, m.blue);
  return m;
}

// Calls f(plane position, pixel offset) for every mapped pixel.
// The mapping is clipped to the page, so the unchecked position is safe; the
// orientation is a constant in each loop so the position folds to arithmetic.
template <class F>
void ForEachPixel(const Mapping& m, std::int64_t stride, F&& f) {
  using image::PageOrientation;
  for (std::int64_t y = 0; y < m.height; ++y) {
    const std::int64_t rowOffset = y * stride;
    if (m.shape == PageOrientation::kLandscape) {
      for (std::int64_t x = 0; x < m.width; ++x) {
        f(image::PlanePositionOnPage(PageOrientation::kLandscape, x, y), static_cast<std::size_t>(rowOffset + 3 * x));
      }
    } else {
      for (std::int64_t x = 0; x < m.width; ++x) {
        f(image::PlanePositionOnPage(PageOrientation::kPortrait, x, y), static_cast<std::size_t>(rowOffset + 3 * x));
      }
    }
  }
}

bool IsWhite(const std::uint8_t* pixel) { return pixel[0] == kWhite && pixel[1] == kWhite && pixel[2] == kWhite; }
bool IsBlack(const std::uint8_t* pixel) { return pixel[0] == 0 && pixel[1] == 0 && pixel[2] == 0; }

void CopyPage(const PageSlices& s, const Mapping& m, const PagePlanes& planes) {
  std::uint8_t* red = planes[kRed].data();
  std::uint8_t* green = planes[kGreen].data();
  std::uint8_t* blue = planes[kBlue].data();
  if (m.width * m.height != static_cast<std::int64_t>(kPlaneBytes)) {
    Fill(planes[kRed], kWhite);
    Fill(planes[kGreen], kWhite);
    Fill(planes[kBlue], kWhite);
  }
  const std::uint8_t* page = s.page.data();
  ForEachPixel(m, s.stride, [&](std::size_t dot, std::size_t at) {
    red[dot] = page[at + m.red];
    green[dot] = page[at + 1];
    blue[dot] = page[at + m.blue];
  });
}

void BlackFromText(const PageSlices& s, const Mapping& m, const PagePlanes& planes, BYTE source) {
  std::uint8_t* red = planes[kRed].data();
  std::uint8_t* green = planes[kGreen].data();
  std::uint8_t* blue = planes[kBlue].data();
  std::uint8_t* black = planes[kBlack].data();
  const bool clearColour = source == kBlackFromText;
  ForEachPixel(m, s.stride, [&](std::size_t dot, std::size_t at) {
    if (!IsBlack(s.blackText.data() + at) || !IsBlack(s.page.data() + at)) return;
    black[dot] = kInk;
    if (clearColour) red[dot] = green[dot] = blue[dot] = kWhite;
  });
  if (source != kBlackFromTextOverColour) return;
  // What the text covered is printed in colour under the black.
  ForEachPixel(m, s.stride, [&](std::size_t dot, std::size_t at) {
    const std::uint8_t* under = s.underText.data() + at;
    if (IsWhite(under) || black[dot] != kInk) return;
    red[dot] = under[m.red];
    green[dot] = under[1];
    blue[dot] = under[m.blue];
  });
}

void BlackFromColour(const PagePlanes& planes, BYTE source) {
  std::uint8_t* red = planes[kRed].data();
  std::uint8_t* green = planes[kGreen].data();
  std::uint8_t* blue = planes[kBlue].data();
  std::uint8_t* black = planes[kBlack].data();
  const bool clearColour = source == kBlackFromColour;
  for (std::size_t i = 0; i < kPlaneBytes; ++i) {
    if ((red[i] | green[i] | blue[i]) != 0) continue;
    black[i] = kInk;
    if (clearColour) red[i] = green[i] = blue[i] = kWhite;
  }
}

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

void OverlayFromText(const PageSlices& s, const Mapping& m, const PagePlanes& planes) {
  std::uint8_t* overlay = planes[kOverlay].data();
  ForEachPixel(m, s.stride, [&](std::size_t dot, std::size_t at) {
    if (!IsWhite(s.overlayText.data() + at)) overlay[dot] = kInk;
  });
}

std::u16string FieldText(std::span<const WCHAR> field) {
  const auto end = std::find(field.begin(), field.end(), u'\0');
  return {field.begin(), end};
}

// The report of the failed file: the overlay's when its loading failed,
// else the look-up table's.
void ReportFileError(settings::PrivateDevmode& devmode, const image::OverlayLoadResult& overlay, ResultCode lutCode,
                     const PanelWriter& writer) {
  devmode.job.jobFailed = 1;
  spool::FileErrorReport report;
  if (overlay.code != kResultSuccess) {
    report.errorCode = overlay.code;
    if (overlay.failedIndex && *overlay.failedIndex < devmode.overlay.entries.size()) {
      report.path = FieldText(devmode.overlay.entries[*overlay.failedIndex].overlayFile);
    }
  } else {
    report.errorCode = lutCode;
    if (const auto entry = settings::SelectedLutEntry(devmode.lut)) {
      report.path = FieldText(devmode.lut.lutPaths[*entry]);
    }
  }
  if (const auto bytes = spool::EncodeFileErrorReport(report)) {
    writer.record(SpoolRecordType::REC_FILE_ERROR, *bytes, 0);
  }
}

}  // namespace

void ComposePage(settings::PrivateDevmode& devmode, DWORD pageNumber, const PageSlices& slices,
                 const PanelWriter& writer) {
  const settings::JobSettings& job = devmode.job;
  if (PrintedSideMode(job) == spool::kSideModeNoPrinting || job.jobFailed != 0) return;
  if (settings::FindCardIndex(job.cardId) < 0) return;
  const auto mapping = MappingOf(slices);
  if (!mapping) return;
  PagePlanes planes;
  if (!planes.Allocate()) return;

  const PagePosition position = PositionOfPage(devmode, pageNumber);
  const settings::SideSettings& side = position.side == image::CardSide::kBack ? devmode.back : devmode.front;
  const PageKind kind = !position.side ? PageKind{0} : PageKindOf(side, position.indexInSide);
  const PageKindPlanes supplies = PlanesOf(kind);
  const image::PageOrientation orientation = ImageOrientationOf(job.orientation);
  const image::CardSide cardSide = position.side.value_or(image::CardSide::kFront);
  const bool turned = image::SidePlanesTurned(orientation, cardSide, side.rotate180);

  // Separation.
  image::OverlayLoadResult overlayLoad;
  if (kind != 0) {
    CopyPage(slices, *mapping, planes);
    Fill(planes[kBlack], 0);
    Fill(planes[kOverlay], 0);
    switch (const BYTE source = BlackSourceOf(kind, side)) {
      case kBlackFromText:
      case kBlackFromTextOverColour: BlackFromText(slices, *mapping, planes, source); break;
      case kBlackFromColour:
      case kBlackFromColourWithYmc: BlackFromColour(planes, source); break;
      case kFromPageGrey: BlackFromPageGrey(devmode.dither, planes); break;
      default: break;
    }
    const BYTE overlaySource = OverlaySourceOf(kind, side);
    if (overlaySource == kFromPageGrey) OverlayFromPageGrey(planes, side.noPrintColor);
    if (overlaySource == kOverlayFromFiles || overlaySource == kOverlayFromTextAndFiles) {
      overlayLoad = image::LoadOverlayBitmaps(devmode.overlay, side.noPrintColor, orientation, cardSide,
                                              planes[kOverlay]);
      if (overlayLoad.failedIndex) {
        devmode.printerSettings.failedOverlayIndex = static_cast<DWORD>(*overlayLoad.failedIndex);
      }
    }
    if (overlaySource == kOverlayFromText || overlaySource == kOverlayFromTextAndFiles) {
      OverlayFromText(slices, *mapping, planes);
    }
  }

  writer.printerSettings();
  if (kind == 0) return;

  const bool areas = devmode.area.areaEnabled == 1;
  const PlaneSpan ink[] = {planes[kBlue], planes[kGreen], planes[kRed], planes[kBlack]};  // Y, M, C, K
  ResultCode lutCode = kResultSuccess;
  if (supplies.colour || supplies.black) {
    if (devmode.color.colorEnabled == 1) (void)image::ApplyColorAdjust(devmode.color, planes.Rgb());
    (void)image::InvertToCmy(planes.Rgb());
    // An index outside the table's entries selects no table, like -1.
    if (devmode.lut.lutEnabled == 1 && settings::SelectedLutEntry(devmode.lut)) {
      lutCode = image::ApplyLutFile(devmode.lut, {planes[kRed], planes[kGreen], planes[kBlue], planes[kBlack]});
    }
    for (const PlaneSpan plane : ink) {
      if (turned) (void)image::TurnPlane180(plane);
      if (areas) (void)image::ApplyPrintAreas(devmode.area, plane, image::PrintAreaMode::kClear, cardSide);
    }
  }
  if (overlayLoad.code != kResultSuccess || lutCode != kResultSuccess) {
    ReportFileError(devmode, overlayLoad, lutCode, writer);
    return;
  }

  if (supplies.colour &&
      (image::IsPlaneNonEmpty(ink[0]) || image::IsPlaneNonEmpty(ink[1]) || image::IsPlaneNonEmpty(ink[2]))) {
    writer.record(SpoolRecordType::REC_PLANE_Y, ink[0], 0);
    writer.record(SpoolRecordType::REC_PLANE_M, ink[1], 0);
    writer.record(SpoolRecordType::REC_PLANE_C, ink[2], 0);
  }
  const bool black = supplies.black && image::IsPlaneNonEmpty(planes[kBlack]);
  if (black) writer.record(SpoolRecordType::REC_PLANE_K, planes[kBlack], 0);

  if (black && HasSecurityPlane(kind, side)) {
    const PlaneSpan scratch = planes[kScratch];
    const PlaneSpan security = planes[kSecurity];
    std::memcpy(scratch.data(), planes[kBlack].data(), kPlaneBytes);
    TransformSecurityStrips(scratch, security, orientation);
    // Without the pattern file the scratch plane still equals the security
    // plane and the OR changes nothing.
    (void)image::ReadSecurityPattern(scratch);
    for (std::size_t i = 0; i < kPlaneBytes; ++i) security[i] |= scratch[i];
    if (image::IsPlaneNonEmpty(security)) writer.record(SpoolRecordType::REC_PLANE_SECURITY, security, 0);
  }

  if (supplies.overlay) {
    const PlaneSpan overlay = planes[kOverlay];
    if (turned) (void)image::TurnPlane180(overlay);
    if (areas) (void)image::ApplyPrintAreas(devmode.area, overlay, image::PrintAreaMode::kClear, cardSide);
    writer.record(SpoolRecordType::REC_PLANE_OVERLAY, overlay,
                  OverlayRecordParameter(devmode.overlay, side, turned));
  }

  if (position.indexInSide == 1 && areas) {
    const PlaneSpan mask = planes[kMask];
    Fill(mask, 0);
    (void)image::ApplyPrintAreas(devmode.area, mask, image::PrintAreaMode::kMask, cardSide);
    if (image::IsPlaneNonEmpty(mask)) writer.record(SpoolRecordType::REC_PLANE_MASK, mask, 0);
  }
}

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
  ComposePage(pdev.settings.devmode, pdev.pageNumber, slices, writer);
}

}  // namespace zk::graphics
