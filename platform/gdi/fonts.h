// Glyphs for the application side: a face name, a height in pixels, a
// weight and UTF-16 text give glyph bitmaps (1-bit or 8-bit coverage) and
// pen positions, rendered by FreeType from the system's font files.
//
// Face names map through a fixed table to DejaVu (Latin) and IPA (Japanese)
// files; a character the chosen face lacks comes from the other family.
// Glyphs are rendered unhinted from the outlines (embedded bitmaps off),
// so a given font file gives the same pixels on every machine.
#pragma once

#include "platform/gdi/logfont.h"
#include "platform/gdi/types.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zk::gdi {

enum class GlyphDepth {
  Mono,  // 1 bit a pixel, rows padded to bytes, most significant bit first
  Gray,  // one byte a pixel, coverage 0..255
};

struct FontRequest {
  std::u16string faceName;
  LONG height = 0;  // pixels: < 0 em height, > 0 cell height (ascent + descent), 0 default
  LONG weight = FW_NORMAL;
  bool italic = false;
  GlyphDepth depth = GlyphDepth::Mono;
  // Glyphs and their advances stretched across by this (1: the face's own
  // proportions); the height stays.
  double widthScale = 1.0;
};

struct GlyphImage {
  POINTL origin;  // top-left pixel relative to the pen position on the baseline
  SIZEL size;     // at least 1 x 1 (a blank glyph is one clear pixel)
  LONG stride;    // bytes a row
  GlyphDepth depth;
  std::vector<BYTE> bits;
  FIX advance;  // 28.4 pixels
};

struct PlacedGlyph {
  HGLYPH glyph;
  POINTL position;  // pen position on the baseline
};

class Font {
 public:
  // nullptr (last error ERROR_FILE_NOT_FOUND) when the face's file is missing.
  static std::shared_ptr<Font> Open(const FontRequest& request);
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  const std::string& FilePath() const;
  GlyphDepth Depth() const;
  LONG EmHeight() const;
  LONG Ascent() const;   // pixels above the baseline
  LONG Descent() const;  // pixels below it

  // The glyphs of the text from the pen position, advancing along x.
  std::vector<PlacedGlyph> Layout(std::u16string_view text, POINTL origin) const;
  // The glyph's image (kept for the font's lifetime); nullptr for a handle
  // that is not this font's.
  const GlyphImage* Glyph(HGLYPH glyph) const;

  struct State;

 private:
  explicit Font(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

// The font file the engine uses for a face name and weight.
std::string FontFileFor(std::u16string_view faceName, LONG weight);

}  // namespace zk::gdi
