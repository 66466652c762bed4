// DrvTextOut: text in one of the "~" data forms the job allows becomes a data
// record at once and is not drawn; other text is drawn, and black text and
// text in the side's overlay text colour are copied into the surface slices
// the panels are made from.
//
// The slice copy draws the text onto white and takes every byte of the page
// slice the text changed. Only the text's bounding rectangle (glyph boxes,
// opaque and extra rectangles, within the clip and the surface) is saved,
// whitened and compared: the engine cannot draw outside it, so the result
// is the same as doing so over the whole surface, without copying 10 MB.
#include <algorithm>
#include <cstdint>
#include <new>
#include <optional>
#include <string_view>
#include <vector>

#include "driver/graphics/core/card_pages.h"
#include "driver/graphics/core/drawn_area.h"
#include "driver/graphics/core/drv_functions.h"
#include "driver/graphics/core/guarded.h"
#include "driver/graphics/core/hooks.h"
#include "driver/graphics/core/panel_rules.h"
#include "driver/graphics/core/pdev.h"
#include "driver/graphics/core/spool_output.h"
#include "driver/graphics/core/surface.h"
#include "driver/graphics/datatext/data_text.h"
#include "platform/gdi/engine.h"
#include "platform/text/fixed_field.h"

namespace zk::graphics {

namespace {

constexpr std::size_t kBytesPerPixel = 3;

// The text as the string object carries it: as many units as it counts
// glyphs. A NUL among them is data (IC and user-hook forms carry binary).
std::u16string_view TextOf(const STROBJ* str) {
  if (str == nullptr || str->pwszOrg == nullptr || str->cGlyphs == 0) return {};
  return {str->pwszOrg, str->cGlyphs};
}

// 1 (true) when the text was taken as data, written or dropped.
bool TextToDataRecord(DriverPdev& pdev, const STROBJ* str) {
  const auto data = datatext::ClassifyDataText(TextOf(str), datatext::DataTextOptions::From(pdev.settings.devmode));
  if (!data) return false;
  // A failed write loses the record; the text stays undrawn all the same.
  if (!data->dropped) WriteSpoolRecord(pdev, data->type, data->payload);
  return true;
}

// The glyph's bitmap, from the string or from the font; null when neither
// has it.
const GLYPHBITS* GlyphBitsOf(FONTOBJ* font, const GLYPHPOS& gp) {
  if (gp.pgdf != nullptr && gp.pgdf->pgb != nullptr) return gp.pgdf->pgb;
  HGLYPH hg = gp.hg;
  PVOID data = nullptr;
  if (font == nullptr || FONTOBJ_cGetGlyphs(font, FO_GLYPHBITS, 1, &hg, &data) != 1 || data == nullptr) return nullptr;
  return static_cast<GLYPHDATA*>(data)->gdf.pgb;
}

// Calls `batch` with each batch of glyphs: the whole string when it comes
// with its positions, else as the string object enumerates it. Stops when
// `batch` returns false and reports that.
template <class F>
bool ForEachBatch(STROBJ* str, F&& batch) {
  if (str->pgp != nullptr) return batch(std::span<const GLYPHPOS>(str->pgp, str->cGlyphs));
  STROBJ_vEnumStart(str);
  BOOL more = TRUE;
  bool ok = true;
  while (more && ok) {
    ULONG count = 0;
    GLYPHPOS* glyphs = nullptr;
    more = STROBJ_bEnum(str, &count, &glyphs);
    if (glyphs != nullptr) ok = batch(std::span<const GLYPHPOS>(glyphs, count));
  }
  STROBJ_vEnumStart(str);  // the engine walks the string again
  return ok;
}

// The tracker's note of a text: the clip's bounds, at the first glyph larger
// than one dot of each batch (blanks draw nothing). False when a glyph's
// bitmap cannot be obtained.
bool CollectGlyphBoxes(DriverPdev& pdev, STROBJ* str, FONTOBJ* font, CLIPOBJ* clip, DWORD kind) {
  return ForEachBatch(str, [&](std::span<const GLYPHPOS> glyphs) {
    for (const GLYPHPOS& gp : glyphs) {
      const GLYPHBITS* gb = GlyphBitsOf(font, gp);
      if (gb == nullptr) return false;
      if (gb->sizlBitmap.cx > 1 || gb->sizlBitmap.cy > 1) {
        TrackDrawnArea(pdev, DrawnArea(clip, &str->rclBkGround), kind);
        break;
      }
    }
    return true;
  });
}

void TrackText(DriverPdev& pdev, STROBJ* str, FONTOBJ* font, CLIPOBJ* clip, const RECTL* opaque,
               const BRUSHOBJ* fore, const BRUSHOBJ* back) {
  const bool blackWhite = (opaque == nullptr || IsBlackOrWhite(back)) && IsBlackOrWhite(fore);
  const DWORD kind = kDrawnBrushFill | (blackWhite ? kDrawnBlackWhite : 0);
  if (str == nullptr || !CollectGlyphBoxes(pdev, str, font, clip, kind)) {
    TrackDrawnArea(pdev, DrawnArea(clip, nullptr), kind);
  }
}

// --- The slices -------------------------------------------------------------------

// A rectangle of pixels, 64-bit so that no caller's coordinates overflow.
struct Box {
  std::int64_t left = 0, top = 0, right = 0, bottom = 0;
  bool Empty() const { return left >= right || top >= bottom; }
  void Add(const Box& b) {
    if (b.Empty()) return;
    if (Empty()) {
      *this = b;
      return;
    }
    left = std::min(left, b.left);
    top = std::min(top, b.top);
    right = std::max(right, b.right);
    bottom = std::max(bottom, b.bottom);
  }
  Box Within(const Box& b) const {
    return {std::max(left, b.left), std::max(top, b.top), std::min(right, b.right), std::min(bottom, b.bottom)};
  }
};

Box BoxOf(const RECTL& r) { return {r.left, r.top, r.right, r.bottom}; }

// Everything the engine's text routine may change: the glyph boxes, the
// opaque rectangle and the extra rectangles, within the clip's bounds and
// the surface. The whole surface when a glyph's bitmap cannot be obtained.
Box TextBounds(STROBJ* str, FONTOBJ* font, CLIPOBJ* clip, const RECTL* extra, const RECTL* opaque,
               const Box& surface) {
  Box box;
  if (opaque != nullptr) box.Add(BoxOf(*opaque));
  for (const RECTL* r = extra; r != nullptr && !(r->left == 0 && r->top == 0 && r->right == 0 && r->bottom == 0);
       ++r) {
    box.Add(BoxOf(*r));
  }
  const bool complete = ForEachBatch(str, [&](std::span<const GLYPHPOS> glyphs) {
    for (const GLYPHPOS& gp : glyphs) {
      const GLYPHBITS* gb = GlyphBitsOf(font, gp);
      if (gb == nullptr) return false;
      const std::int64_t left = std::int64_t{gp.ptl.x} + gb->ptlOrigin.x;
      const std::int64_t top = std::int64_t{gp.ptl.y} + gb->ptlOrigin.y;
      box.Add({left, top, left + gb->sizlBitmap.cx, top + gb->sizlBitmap.cy});
    }
    return true;
  });
  if (!complete) return surface;
  if (clip != nullptr && clip->iDComplexity != DC_TRIVIAL) box = box.Within(BoxOf(clip->rclBounds));
  return box.Within(surface);
}

enum class SliceText { kBlack, kOverlay };

// The overlay colour of the page's side, when the page carries the overlay
// panel together with the side's other panels: the side's first page, a print
// mode with the overlay panel, overlay from text (with or without files).
std::optional<DWORD> OverlayTextColour(const DriverPdev& pdev) {
  const settings::PrivateDevmode& dm = pdev.settings.devmode;
  const PagePosition page = PositionOfPage(dm, pdev.pageNumber);
  if (!page.side || page.indexInSide != 1) return std::nullopt;
  const settings::SideSettings& side = page.side == image::CardSide::kFront ? dm.front : dm.back;
  const bool withColour = side.uvMode == kOverlayFromText || side.uvMode == kOverlayFromTextAndFiles;
  if (!settings::PrintModeHasOverlay(side.printMode) || !withColour) return std::nullopt;
  return side.uvTextColor;
}

// The rows of a box as byte ranges of the surface.
struct ByteRect {
  std::size_t firstRow, rows, firstByte, bytes, stride;
  std::size_t Size() const { return rows * bytes; }
  std::size_t Offset(std::size_t row) const { return (firstRow + row) * stride + firstByte; }
};

ByteRect BytesOf(const Box& b, std::size_t stride) {
  return {static_cast<std::size_t>(b.top), static_cast<std::size_t>(b.bottom - b.top),
          static_cast<std::size_t>(b.left) * kBytesPerPixel,
          static_cast<std::size_t>(b.right - b.left) * kBytesPerPixel, stride};
}

void CopyOut(const std::uint8_t* bits, const ByteRect& r, std::uint8_t* to) {
  for (std::size_t y = 0; y < r.rows; ++y) std::copy_n(bits + r.Offset(y), r.bytes, to + y * r.bytes);
}

void CopyIn(std::uint8_t* bits, const ByteRect& r, const std::uint8_t* from) {
  for (std::size_t y = 0; y < r.rows; ++y) std::copy_n(from + y * r.bytes, r.bytes, bits + r.Offset(y));
}

void Whiten(std::uint8_t* bits, const ByteRect& r) {
  for (std::size_t y = 0; y < r.rows; ++y) std::fill_n(bits + r.Offset(y), r.bytes, kWhite);
}

BOOL DrawTextToSlices(DriverPdev& pdev, SliceText kind, SURFOBJ* pso, STROBJ* pstro, FONTOBJ* pfo, CLIPOBJ* pco,
                      RECTL* prclExtra, RECTL* prclOpaque, BRUSHOBJ* pboFore, BRUSHOBJ* pboOpaque, POINTL* pptlOrg,
                      MIX mix) {
  const auto draw = [&] { return EngTextOut(pso, pstro, pfo, pco, prclExtra, prclOpaque, pboFore, pboOpaque, pptlOrg, mix); };
  const auto page = SliceBytes(pdev, Slice::PageSlice);
  // Only the device's own surface has slices.
  if (page.empty() || pso->pvScan0 != page.data() || pso->lDelta != pdev.band.stride) return draw();

  const auto stride = static_cast<std::size_t>(pdev.band.stride);
  const Box surface{0, 0, pso->sizlBitmap.cx, pso->sizlBitmap.cy};
  const Box area = TextBounds(pstro, pfo, pco, prclExtra, prclOpaque, surface);
  const Box pageArea = area.Within({0, 0, pdev.band.width, pdev.band.height});
  auto* bits = static_cast<std::uint8_t*>(pso->pvScan0);
  const ByteRect all = area.Empty() ? ByteRect{} : BytesOf(area, stride);
  const ByteRect inPage = pageArea.Empty() ? ByteRect{} : BytesOf(pageArea, stride);

  // The copies live in device buffers that grow to the largest box drawn and
  // are reused, so text costs no allocation once the device has warmed up.
  // Two buffers, not one: sharing one measured slower.
  std::vector<std::uint8_t>& beforeCopy = pdev.scratch[kTextBeforeScratch];
  std::vector<std::uint8_t>& drawnCopy = pdev.scratch[kTextDrawnScratch];
  try {
    if (beforeCopy.size() < all.Size()) beforeCopy.resize(all.Size());
    if (drawnCopy.size() < inPage.Size()) drawnCopy.resize(inPage.Size());
  } catch (const std::bad_alloc&) {
    if (kind == SliceText::kBlack) return draw();
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;  // overlay text must not reach the page in colour
  }
  std::uint8_t* const before = beforeCopy.data();
  std::uint8_t* const drawn = drawnCopy.data();

  CopyOut(bits, all, before);
  Whiten(bits, all);
  const BOOL result = draw();
  CopyOut(bits, inPage, drawn);
  CopyIn(bits, all, before);
  if (!result) return result;

  const auto black = SliceBytes(pdev, Slice::BlackTextSlice);
  const auto under = SliceBytes(pdev, Slice::UnderTextSlice);
  const auto overlay = SliceBytes(pdev, Slice::OverlayTextSlice);
  for (std::size_t y = 0; y < inPage.rows; ++y) {
    const std::size_t offset = inPage.Offset(y);
    const std::uint8_t* row = drawn + y * inPage.bytes;
    for (std::size_t i = 0; i < inPage.bytes; ++i) {
      const std::uint8_t value = row[i];
      if (value == kWhite) continue;
      const std::size_t at = offset + i;
      if (kind == SliceText::kBlack) {
        under[at] = page[at];
        black[at] = value;
        page[at] = value;
      } else {
        overlay[at] = value;  // the page keeps its image: no overlay text in colour
      }
    }
  }
  return result;
}

BOOL TextOut(DriverPdev& pdev, SURFOBJ* pso, STROBJ* pstro, FONTOBJ* pfo, CLIPOBJ* pco, RECTL* prclExtra,
             RECTL* prclOpaque, BRUSHOBJ* pboFore, BRUSHOBJ* pboOpaque, POINTL* pptlOrg, MIX mix) {
  if (!BandIsDrawn(pdev.band.entry) || pdev.derived.surfaceKind != kSurfaceEngineBitmap || pso->iType != STYPE_BITMAP) {
    return TRUE;
  }
  if (TrackingOn(pdev)) TrackText(pdev, pstro, pfo, pco, prclOpaque, pboFore, pboOpaque);
  if (!ColourKindHasSurface(pdev.derived.colourKind)) {
    return EngTextOut(pso, pstro, pfo, pco, prclExtra, prclOpaque, pboFore, pboOpaque, pptlOrg, mix);
  }
  ShiftedPoint origin(pdev, pptlOrg);
  if (TextToDataRecord(pdev, pstro)) return TRUE;
  if (pstro == nullptr || pboFore == nullptr) {
    return EngTextOut(pso, pstro, pfo, pco, prclExtra, prclOpaque, pboFore, pboOpaque, origin.get(), mix);
  }
  std::optional<SliceText> kind;
  if (pboFore->iSolidColor == 0) {
    kind = SliceText::kBlack;
  } else if (const auto colour = OverlayTextColour(pdev);
             colour && *colour == ColorRefOfSurfaceColour(pdev.derived.colourKind, pboFore->iSolidColor)) {
    kind = SliceText::kOverlay;
  }
  if (!kind) return EngTextOut(pso, pstro, pfo, pco, prclExtra, prclOpaque, pboFore, pboOpaque, origin.get(), mix);
  return DrawTextToSlices(pdev, *kind, pso, pstro, pfo, pco, prclExtra, prclOpaque, pboFore, pboOpaque, origin.get(),
                          mix);
}

}  // namespace

}  // namespace zk::graphics

using namespace zk::graphics;

extern "C" BOOL DrvTextOut(SURFOBJ* pso, STROBJ* pstro, FONTOBJ* pfo, CLIPOBJ* pco, RECTL* prclExtra,
                           RECTL* prclOpaque, BRUSHOBJ* pboFore, BRUSHOBJ* pboOpaque, POINTL* pptlOrg, MIX mix) {
  DriverPdev* pdev = CheckedPdev(pso);
  if (pdev == nullptr) return FALSE;
  return Guarded<BOOL>(FALSE, [&] {
    return TextOut(*pdev, pso, pstro, pfo, pco, prclExtra, prclOpaque, pboFore, pboOpaque, pptlOrg, mix);
  });
}
