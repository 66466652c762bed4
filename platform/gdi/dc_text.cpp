// Text output: one call becomes one DrvTextOut (or EngTextOut) with a string
// object holding every glyph at its place and the font object of the DC's
// font. The reference point follows the text alignment; with the opaque
// background mode the text's cell is filled with the background colour.
#include "platform/gdi/clip_object.h"
#include "platform/gdi/dc_context.h"
#include "platform/gdi/detail.h"
#include "platform/gdi/engine.h"
#include "platform/win32/last_error.h"

#include <string>
#include <vector>

namespace zk::gdi::detail {
namespace {

// High surrogates are 0xD800–0xDBFF and low surrogates 0xDC00–0xDFFF.
bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c < 0xDC00; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c < 0xE000; }

// The glyphs of the text from (0, 0) on the baseline, and the pen's advance
// over all of them. With `dx` each character's advance is the caller's;
// a glyph made of a surrogate pair advances by both of its entries.
std::vector<PlacedGlyph> Place(const Font& font, std::u16string_view text, const INT* dx,
                               LONG& width) {
  // Glyphs are laid out from (0, 0). Output adds the reference point and alignment shift
  // afterwards.
  std::vector<PlacedGlyph> glyphs = font.Layout(text, {0, 0});
  if (dx == nullptr) {
    FIX pen = 0;
    // A glyph with no image adds nothing. The FIX total is rounded half up to whole units.
    for (const PlacedGlyph& g : glyphs) {
      const GlyphImage* image = font.Glyph(g.glyph);
      pen += image != nullptr ? image->advance : 0;
    }
    width = (pen + kFixOne / 2) / kFixOne;
    return glyphs;
  }
  // Each glyph's x becomes the running sum of the caller's advances, and its y from Layout is
  // kept. With one glyph per character, "AB" with dx {10, 12} puts x at 0 and 10, width 22. A pair
  // then "A" with dx {5, 7, 9} gives 0 and 12, width 21.
  LONG pen = 0;
  std::size_t unit = 0;
  for (PlacedGlyph& g : glyphs) {
    g.position.x = pen;
    const bool pair =
        unit + 1 < text.size() && IsHighSurrogate(text[unit]) && IsLowSurrogate(text[unit + 1]);
    const std::size_t units = pair ? 2 : 1;
    // The `unit < text.size()` test stops reading dx at the end of the text if there are more
    // glyphs than characters.
    for (std::size_t k = 0; k < units && unit < text.size(); ++k, ++unit) pen += dx[unit];
  }
  width = pen;
  return glyphs;
}

BOOL Output(HDC hdc, INT x, INT y, UINT options, const RECT* rect, std::u16string_view text,
            const INT* dx) {
  const auto dc = FindDC(hdc);
  if (!dc) return FALSE;
  const auto target = DrawTarget(*dc);
  if (!target) return FALSE;
  const Target& t = *target;
  // ETO_OPAQUE and ETO_CLIPPED only take effect when a rectangle is given.
  const bool opaqueRect = (options & ETO_OPAQUE) != 0 && rect != nullptr;
  const bool clipped = (options & ETO_CLIPPED) != 0 && rect != nullptr;
  ClipObject clip = ClipObject::Rect(clipped ? Intersect(*rect, t.Bounds()) : t.Bounds());
  BRUSHOBJ fore{t.Color(dc->textColor), nullptr, 0};
  BRUSHOBJ back{t.Color(dc->bkColor), nullptr, 0};
  POINTL origin{0, 0};

  // With empty text, the only output is the opaque rectangle, filled with the background colour.
  // PATCOPY in both halves of the ROP4 means no mask is involved.
  if (text.empty()) {
    // Nothing to write: only the opaque rectangle, as a pattern blit.
    if (!opaqueRect) return TRUE;
    RECTL area = *rect;
    // HOOK_BITBLT picks between the driver's DrvBitBlt and EngBitBlt.
    return t.Route(INDEX_DrvBitBlt, HOOK_BITBLT, &EngBitBlt)(
        t.so, nullptr, nullptr, clip.get(), nullptr, &area, nullptr, nullptr, &back, &origin,
        MakeRop4(ROP3_PATCOPY, ROP3_PATCOPY));
  }

  // No selected font, or one that cannot be realised, fails. RealizedFont has then set the last
  // error.
  const FontObject* fontObject = dc->font ? RealizedFont(*dc->font) : nullptr;
  if (fontObject == nullptr) return FALSE;
  const Font& font = fontObject->font();
  LONG width = 0;
  std::vector<PlacedGlyph> glyphs = Place(font, text, dx, width);

  const bool updateCp = (dc->textAlign & TA_UPDATECP) != 0;
  // TA_UPDATECP draws at the DC's current position and ignores x and y.
  const POINTL reference = updateCp ? dc->position : POINTL{x, y};
  LONG shiftX = 0;
  // The TA_CENTER mask also covers TA_RIGHT. For width 101, centred text shifts by -50 and
  // right-aligned text by -101.
  switch (dc->textAlign & TA_CENTER) {
    case TA_CENTER: shiftX = -width / 2; break;
    case TA_RIGHT: shiftX = -width; break;
    default: break;
  }
  // Glyph y is baseline-relative, so TA_TOP (the default) moves the baseline down by the ascent.
  // With ascent 12 and y 100, the baseline sits at 112. TA_BOTTOM raises it by the descent.
  LONG shiftY = font.Ascent();
  switch (dc->textAlign & TA_BASELINE) {
    case TA_BASELINE: shiftY = 0; break;
    case TA_BOTTOM: shiftY = -font.Descent(); break;
    default: break;
  }
  for (PlacedGlyph& g : glyphs) {
    g.position.x += reference.x + shiftX;
    g.position.y += reference.y + shiftY;
  }
  StringObject string(*fontObject, std::u16string(text), std::move(glyphs));
  RECTL opaque{};
  RECTL* opaqueArea = nullptr;
  // An explicit ETO_OPAQUE rectangle takes precedence. Otherwise OPAQUE mode fills the string
  // object's own background rectangle.
  if (opaqueRect) {
    opaque = *rect;
    opaqueArea = &opaque;
  } else if (dc->bkMode == OPAQUE) {
    opaque = string.get()->rclBkGround;
    opaqueArea = &opaque;
  }
  const BOOL drawn = t.Route(INDEX_DrvTextOut, HOOK_TEXTOUT, &EngTextOut)(
      t.so, string.get(), fontObject->get(), clip.get(), nullptr, opaqueArea, &fore, &back, &origin,
      kCopyPen);
  // The current position moves only when drawing succeeded. Centred text leaves it where it was,
  // and right-aligned text moves it left by the width.
  if (drawn && updateCp) {
    switch (dc->textAlign & TA_CENTER) {
      case TA_CENTER: break;
      case TA_RIGHT: dc->position.x -= width; break;
      default: dc->position.x += width; break;
    }
  }
  return drawn;
}

BOOL Extent(HDC hdc, std::u16string_view text, SIZE& size) {
  const auto dc = FindDC(hdc);
  if (!dc) return FALSE;
  const FontObject* fontObject = dc->font ? RealizedFont(*dc->font) : nullptr;
  if (fontObject == nullptr) return FALSE;
  const Font& font = fontObject->font();
  LONG width = 0;
  Place(font, text, nullptr, width);
  // The height is the full cell, ascent plus descent, whatever the text. Empty text gives width 0.
  size = SIZE{width, font.Ascent() + font.Descent()};
  return TRUE;
}

}  // namespace
}  // namespace zk::gdi::detail

namespace gd = zk::gdi::detail;

BOOL TextOutW(HDC hdc, INT x, INT y, const WCHAR* text, INT count) {
  // A null text with count 0 is allowed. It becomes an empty view and succeeds without drawing.
  if (count < 0 || (text == nullptr && count > 0)) return FailWith(ERROR_INVALID_PARAMETER);
  return gd::Guarded([&] {
    return gd::Output(hdc, x, y, 0, nullptr,
                      std::u16string_view(text, static_cast<std::size_t>(count)), nullptr);
  });
}

BOOL ExtTextOutW(HDC hdc, INT x, INT y, UINT options, const RECT* rect, const WCHAR* text,
                 UINT count, const INT* dx) {
  // The count is unsigned here, so only the null-text case is checked.
  if (text == nullptr && count > 0) return FailWith(ERROR_INVALID_PARAMETER);
  return gd::Guarded(
      [&] { return gd::Output(hdc, x, y, options, rect, std::u16string_view(text, count), dx); });
}

BOOL GetTextExtentPoint32W(HDC hdc, const WCHAR* text, INT count, SIZE* size) {
  if (count < 0 || size == nullptr || (text == nullptr && count > 0)) {
    return FailWith(ERROR_INVALID_PARAMETER);
  }
  return gd::Guarded(
      [&] { return gd::Extent(hdc, std::u16string_view(text, static_cast<std::size_t>(count)), *size); });
}
