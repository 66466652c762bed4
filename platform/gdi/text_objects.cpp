/*
 * Wraps a Font as a driver-facing FONTOBJ and a laid-out string as a STROBJ, and provides the C
 * entry points that drivers call on them. FontImpl turns each glyph into a packed GLYPHBITS the
 * first time it is asked for, at 1 or 4 bits a pixel, and caches it under a mutex. MakeString asks
 * that cache for every glyph, so each GLYPHPOS already points at its bitmap, and it measures the
 * background rectangle. STROBJ_bEnum hands out the remaining positions from a cursor that
 * STROBJ_vEnumStart resets, and FONTOBJ_cGetGlyphs reaches the same cache. Every pointer handed
 * out stays valid only while its FontObject or StringObject lives.
 */
#include "platform/gdi/text_objects.h"

#include "platform/gdi/engine.h"

#include <atomic>
#include <cstddef>
#include <new>
#include <mutex>
#include <unordered_map>

namespace zk::gdi {
namespace detail {

struct FontImpl : FONTOBJ {
  struct Entry {
    std::vector<ULONG> storage;  // GLYPHBITS, aligned for its fields
    GLYPHDATA data{};
  };
  std::shared_ptr<const Font> font;
  std::mutex mutex;
  std::unordered_map<HGLYPH, Entry> glyphs;

  // The glyph's data with its GLYPHBITS; nullptr for an unknown glyph.
  GLYPHDATA* Data(HGLYPH hg) {
    // One lock covers both the lookup and the insert, so a glyph is built only once. The returned
    // pointer stays valid after unlocking because unordered_map never moves its elements on
    // rehash.
    std::lock_guard lock(mutex);
    if (const auto it = glyphs.find(hg); it != glyphs.end()) return &it->second.data;
    const GlyphImage* image = font->Glyph(hg);
    if (image == nullptr) return nullptr;
    const bool gray = image->depth == GlyphDepth::Gray;
    const LONG w = image->size.cx;
    const LONG h = image->size.cy;
    // Rows are packed to whole bytes, with gray glyphs at 4 bits a pixel and the others at 1 bit.
    // For w = 5 that is 3 bytes a row for gray and 1 for mono, and DrawGlyph must use the same
    // stride.
    const auto stride = static_cast<std::size_t>(gray ? (w + 1) / 2 : (w + 7) / 8);
    const std::size_t bytes = offsetof(GLYPHBITS, aj) + stride * static_cast<std::size_t>(h);
    Entry entry;
    // The size is rounded up to whole ULONGs, so 30 bytes become 8 ULONGs. The buffer is
    // zero-filled because the gray path ORs nibbles into each byte.
    entry.storage.assign((bytes + sizeof(ULONG) - 1) / sizeof(ULONG), 0);
    auto* gb = new (entry.storage.data()) GLYPHBITS{image->origin, image->size, {0}};
    BYTE* bits = gb->aj;
    for (LONG y = 0; y < h; ++y) {
      const BYTE* from = image->bits.data() + static_cast<std::size_t>(y) * image->stride;
      BYTE* to = bits + static_cast<std::size_t>(y) * stride;
      if (!gray) {
        std::copy(from, from + stride, to);
        continue;
      }
      for (LONG x = 0; x < w; ++x) {
        // Rounds the 0–255 coverage to 0–15: 128 gives (1920 + 127) / 255 = 8, and 255 gives 15.
        const auto level = static_cast<BYTE>((from[x] * 15 + 127) / 255);
        to[x / 2] |= static_cast<BYTE>((x & 1) ? level : level << 4);
      }
    }
    GLYPHDATA& d = entry.data;
    d.gdf.pgb = gb;
    d.hg = hg;
    d.fxD = image->advance;
    d.fxA = 0;
    d.fxAB = image->advance;
    // Ink extents are the negated origin in 28.4 fixed point. With origin.y = -10 and h = 12,
    // fxInkTop is 160 and fxInkBottom is -32.
    d.fxInkTop = -image->origin.y * kFixOne;
    d.fxInkBottom = (-image->origin.y - h) * kFixOne;
    d.rclInk = {image->origin.x, image->origin.y, image->origin.x + w, image->origin.y + h};
    return &glyphs.emplace(hg, std::move(entry)).first->second.data;
  }
};

struct StringImpl : STROBJ {
  std::u16string text;
  std::vector<GLYPHPOS> positions;
  std::size_t next = 0;
};

namespace {

ULONG NextFontUniq() {
  static std::atomic<ULONG> counter{1};
  return counter++;
}

std::unique_ptr<StringImpl> MakeString(FontImpl& font, std::u16string text,
                                       const std::vector<PlacedGlyph>& glyphs) {
  auto impl = std::make_unique<StringImpl>();
  impl->text = std::move(text);
  const Font& f = *font.font;
  LONG left = 0, right = 0, baseline = 0;
  for (const PlacedGlyph& g : glyphs) {
    GLYPHDATA* data = font.Data(g.glyph);
    impl->positions.push_back({g.glyph, data != nullptr ? &data->gdf : nullptr, g.position});
    // Rounds the 28.4 advance to the nearest pixel, so fxD = 100 gives (100 + 8) / 16 = 6. A glyph
    // the font cannot supply adds no width and keeps a null pgdf.
    const LONG advance = data != nullptr ? (data->fxD + kFixOne / 2) / kFixOne : 0;
    if (impl->positions.size() == 1) {
      left = right = g.position.x;
      baseline = g.position.y;
    }
    left = std::min(left, g.position.x);
    right = std::max(right, g.position.x + advance);
  }
  impl->cGlyphs = static_cast<ULONG>(impl->positions.size());
  impl->flAccel = 0;
  impl->ulCharInc = 0;
  // The first glyph's y is the baseline. With no glyphs the rectangle is {0, -ascent, 0, descent}.
  impl->rclBkGround = {left, baseline - f.Ascent(), right, baseline + f.Descent()};
  impl->pgp = impl->positions.empty() ? nullptr : impl->positions.data();
  impl->pwszOrg = impl->text.data();
  return impl;
}

}  // namespace
}  // namespace detail

FontObject::FontObject(std::shared_ptr<const Font> font)
    : impl_(std::make_unique<detail::FontImpl>()) {
  FONTOBJ& fo = *impl_;
  fo = FONTOBJ{};
  fo.iUniq = detail::NextFontUniq();
  fo.flFontType = FO_TYPE_TRUETYPE | (font->Depth() == GlyphDepth::Gray ? FO_GRAY16 : 0);
  fo.cxMax = static_cast<ULONG>(font->EmHeight() * 2);
  // The shared_ptr is moved only after its Depth and EmHeight have been read above.
  impl_->font = std::move(font);
}
FontObject::FontObject(FontObject&&) noexcept = default;
FontObject& FontObject::operator=(FontObject&&) noexcept = default;
FontObject::~FontObject() = default;
FONTOBJ* FontObject::get() const { return impl_.get(); }
const Font& FontObject::font() const { return *impl_->font; }

// text is copied rather than moved because the same argument list also reads it for Layout, and
// argument evaluation order is unspecified. The cast relies on get always returning a FontImpl.
StringObject::StringObject(const FontObject& font, std::u16string text, POINTL origin)
    : impl_(detail::MakeString(*static_cast<detail::FontImpl*>(font.get()), text,
                               font.font().Layout(text, origin))) {}
StringObject::StringObject(const FontObject& font, std::u16string text,
                           std::vector<PlacedGlyph> glyphs)
    : impl_(detail::MakeString(*static_cast<detail::FontImpl*>(font.get()), std::move(text),
                               glyphs)) {}
StringObject::StringObject(StringObject&&) noexcept = default;
StringObject& StringObject::operator=(StringObject&&) noexcept = default;
StringObject::~StringObject() = default;
STROBJ* StringObject::get() const { return impl_.get(); }

}  // namespace zk::gdi

using zk::gdi::detail::FontImpl;
using zk::gdi::detail::StringImpl;

extern "C" void STROBJ_vEnumStart(STROBJ* pstro) {
  if (pstro != nullptr) static_cast<StringImpl*>(pstro)->next = 0;
}

// The whole string comes as one batch.
extern "C" BOOL STROBJ_bEnum(STROBJ* pstro, ULONG* pc, GLYPHPOS** ppgpos) {
  if (pstro == nullptr || pc == nullptr || ppgpos == nullptr) return FALSE;
  auto& impl = *static_cast<StringImpl*>(pstro);
  *pc = static_cast<ULONG>(impl.positions.size() - impl.next);
  *ppgpos = impl.positions.data() + impl.next;
  // FALSE means no batch follows. A second call yields a count of 0 until STROBJ_vEnumStart
  // rewinds the cursor.
  impl.next = impl.positions.size();
  return FALSE;
}

extern "C" BOOL STROBJ_bEnumPositionsOnly(STROBJ* pstro, ULONG* pc, GLYPHPOS** ppgpos) {
  return STROBJ_bEnum(pstro, pc, ppgpos);
}

extern "C" ULONG FONTOBJ_cGetGlyphs(FONTOBJ* pfo, ULONG iMode, ULONG cGlyph, HGLYPH* phg,
                                    PVOID* ppvGlyph) {
  // Only FO_GLYPHBITS is served, and only the first handle in phg is looked up whatever cGlyph
  // says. The return value, 1 or 0, counts the glyphs delivered.
  if (pfo == nullptr || iMode != FO_GLYPHBITS || cGlyph == 0 || phg == nullptr ||
      ppvGlyph == nullptr) {
    return 0;
  }
  GLYPHDATA* data = static_cast<FontImpl*>(pfo)->Data(*phg);
  if (data == nullptr) return 0;
  *ppvGlyph = data;
  return 1;
}
