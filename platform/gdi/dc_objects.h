// Inside the application side: the drawing objects behind HFONT, HPEN,
// HBRUSH and HBITMAP handles, and the device contexts behind HDC.
#pragma once

#include "platform/gdi/dc.h"
#include "platform/gdi/driver_interface.h"
#include "platform/gdi/fonts.h"
#include "platform/gdi/text_objects.h"

#include <memory>
#include <optional>
#include <variant>

namespace zk::gdi::detail {

struct FontData {
  LOGFONTW logFont{};
  // Realised at the first text call; kept with its engine font object.
  std::shared_ptr<const Font> font;
  std::optional<FontObject> object;
  double widthScale = 1.0;  // see zk::gdi::CreateStretchedFont
};

struct PenData {
  INT style = PS_SOLID;
  LONG width = 0;  // 0 or 1: cosmetic
  COLORREF color = 0;
};

struct BrushData {
  bool null = false;
  COLORREF color = 0;
};

// An engine bitmap, locked for the bitmap's lifetime, with the palette its
// pixel values are read in.
struct BitmapData {
  BitmapData() = default;
  BitmapData(const BitmapData&) = delete;
  BitmapData& operator=(const BitmapData&) = delete;
  ~BitmapData();

  HSURF surface = nullptr;
  SURFOBJ* so = nullptr;
  HPALETTE palette = nullptr;
  bool ownsPalette = false;
  // A black-and-white device bitmap: drawn onto a colour surface its 0 bits
  // take the destination DC's text colour and its 1 bits the background.
  bool deviceMono = false;
  HDC selectedInto = nullptr;  // a memory DC holding it, or NULL
};

struct GdiObject {
  std::variant<FontData, PenData, BrushData, BitmapData> data;
  bool stock = false;
};

// The table of objects by handle; handles are never reused.
HGDIOBJ AddObject(std::shared_ptr<GdiObject> object);
std::shared_ptr<GdiObject> FindObject(HGDIOBJ handle);
std::shared_ptr<GdiObject> RemoveObject(HGDIOBJ handle);

// The stock object, created at first use.
std::shared_ptr<GdiObject> StockObject(INT index, HGDIOBJ* handle);
// The 1 x 1 black-and-white bitmap every memory DC starts with.
HGDIOBJ StockBitmap();

// The palette of 24- and 32-bit bitmaps whose pixels are 0x00RRGGBB (blue in
// the first byte), as device-independent bitmaps lay them out.
HPALETTE BgrPalette();

// The palette index of the colour; black for an unknown palette.
ULONG ColorIndex(HPALETTE palette, COLORREF color);

// The engine's glyph source for the font, realised on first use; nullptr
// with the last error set when no font file serves it.
const FontObject* RealizedFont(GdiObject& font);

}  // namespace zk::gdi::detail
