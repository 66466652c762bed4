// The font and string objects the engine hands to drivers for text: a
// FONTOBJ that serves glyph bitmaps from a Font, and a STROBJ holding the
// text with each glyph's position.
#pragma once

#include "platform/gdi/fonts.h"
#include "platform/gdi/objects.h"

#include <memory>
#include <string>
#include <vector>

namespace zk::gdi {

namespace detail {
struct FontImpl;
struct StringImpl;
}  // namespace detail

class FontObject {
 public:
  // Gray fonts give FO_GRAY16 glyphs (4 bits a pixel).
  explicit FontObject(std::shared_ptr<const Font> font);
  FontObject(FontObject&&) noexcept;
  FontObject& operator=(FontObject&&) noexcept;
  ~FontObject();

  FONTOBJ* get() const;
  const Font& font() const;

 private:
  std::unique_ptr<detail::FontImpl> impl_;
};

class StringObject {
 public:
  // The text laid out by the font from the pen position on the baseline.
  StringObject(const FontObject& font, std::u16string text, POINTL origin);
  // Glyphs at positions the caller chose.
  StringObject(const FontObject& font, std::u16string text, std::vector<PlacedGlyph> glyphs);
  StringObject(StringObject&&) noexcept;
  StringObject& operator=(StringObject&&) noexcept;
  ~StringObject();

  STROBJ* get() const;

 private:
  std::unique_ptr<detail::StringImpl> impl_;
};

}  // namespace zk::gdi
