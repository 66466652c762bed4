// Fonts, pens, brushes and bitmaps behind their handles; stock objects.
#include "platform/gdi/dc_objects.h"

#include "platform/gdi/detail.h"
#include "platform/gdi/engine.h"
#include "platform/gdi/handle_table.h"
#include "platform/gdi/palette.h"
#include "platform/win32/last_error.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <span>
#include <string_view>
#include <vector>

namespace zk::gdi::detail {
namespace {

// Every object handle, stock or not, goes through this one table: AddObject, FindObject and
// RemoveObject reach it only through here.
HandleTable<GdiObject>& Objects() {
  // Never destroyed: objects left at exit would release engine surfaces
  // after the engine's own tables are gone.
  static auto* table = new HandleTable<GdiObject>;
  return *table;
}

// The face is cut to LF_FACESIZE - 1 characters, so the last element of the zero-initialised
// lfFaceName stays a NUL. A 40-character face keeps 31.
LOGFONTW StockLogFont(std::u16string_view face) {
  LOGFONTW lf{};
  lf.lfHeight = 16;
  lf.lfWeight = FW_NORMAL;
  const std::size_t n = std::min<std::size_t>(face.size(), LF_FACESIZE - 1);
  std::copy_n(face.begin(), n, lf.lfFaceName);
  return lf;
}

// Builds a fresh object for one stock index and marks it stock so that DeleteObject leaves it
// alone. Pens get width 0, which the drawing code treats as cosmetic. An index with no case yields
// nullptr, and StockObject then leaves the slot empty.
std::shared_ptr<GdiObject> MakeStock(INT index) {
  auto object = std::make_shared<GdiObject>();
  object->stock = true;
  const auto brush = [](BYTE level) { return BrushData{false, RGB(level, level, level)}; };
  switch (index) {
    case WHITE_BRUSH: object->data = brush(255); break;
    case LTGRAY_BRUSH: object->data = brush(192); break;
    case GRAY_BRUSH: object->data = brush(128); break;
    case DKGRAY_BRUSH: object->data = brush(64); break;
    case BLACK_BRUSH: object->data = brush(0); break;
    // The null flag makes BrushFill return nullopt, so shapes drawn with this brush get no fill.
    case NULL_BRUSH: object->data = BrushData{true, 0}; break;
    case WHITE_PEN: object->data = PenData{PS_SOLID, 0, RGB(255, 255, 255)}; break;
    case BLACK_PEN: object->data = PenData{PS_SOLID, 0, RGB(0, 0, 0)}; break;
    // PS_NULL makes PenStroke report nothing to draw, so outlines and lines are skipped.
    case NULL_PEN: object->data = PenData{PS_NULL, 0, 0}; break;
    case OEM_FIXED_FONT:
    case ANSI_FIXED_FONT:
    case SYSTEM_FIXED_FONT: object->data = FontData{StockLogFont(u"Courier New"), {}, {}}; break;
    case ANSI_VAR_FONT:
    case SYSTEM_FONT:
    case DEVICE_DEFAULT_FONT:
    case DEFAULT_GUI_FONT: object->data = FontData{StockLogFont(u"Arial"), {}, {}}; break;
    default: return nullptr;
  }
  return object;
}

// One slot for each index from 0 to DEFAULT_GUI_FONT. StockObject rejects anything outside that
// range.
constexpr INT kStockCount = DEFAULT_GUI_FONT + 1;

// The mutex guards both the per-index handles and the bitmap, so two first requests for the same
// stock object create it once. Slots stay null until first asked for.
struct StockTable {
  std::mutex mutex;
  std::array<HGDIOBJ, kStockCount> handles{};
  HGDIOBJ bitmap = nullptr;
};

StockTable& Stock() {
  static auto* table = new StockTable;
  return *table;
}

// 0 marks an unsupported depth (16 bpp, for example), and each caller turns that into
// ERROR_INVALID_PARAMETER.
ULONG FormatOf(UINT bits) {
  switch (bits) {
    case 1: return BMF_1BPP;
    case 4: return BMF_4BPP;
    case 8: return BMF_8BPP;
    case 24: return BMF_24BPP;
    case 32: return BMF_32BPP;
    default: return 0;
  }
}

// An engine bitmap (zeroed), locked, with its palette.
std::shared_ptr<GdiObject> MakeBitmap(SIZEL size, ULONG format, bool topDown, HPALETTE palette,
                                      bool ownsPalette) {
  auto object = std::make_shared<GdiObject>();
  auto& bitmap = object->data.emplace<BitmapData>();
  bitmap.palette = palette;
  bitmap.ownsPalette = ownsPalette;
  // The palette fields are set before this call, so if creation fails the dropped object's
  // BitmapData destructor still sees them.
  const HBITMAP hbm = EngCreateBitmap(size, 0, format, topDown ? BMF_TOPDOWN : 0, nullptr);
  if (hbm == nullptr) return nullptr;
  bitmap.surface = reinterpret_cast<HSURF>(hbm);
  bitmap.so = EngLockSurface(bitmap.surface);
  // The surface is already stored, so on a failed lock the dropped object's destructor deletes it.
  if (bitmap.so == nullptr) return nullptr;
  return object;
}

// Created once on first use and shared by every 1-bpp bitmap: index 0 is black, index 1 is white.
// Callers pass ownsPalette false, so no bitmap deletes it.
HPALETTE MonoPalette() {
  static const HPALETTE palette = [] {
    std::array<ULONG, 2> colors{RGB(0, 0, 0), RGB(255, 255, 255)};
    return EngCreatePalette(PAL_INDEXED, 2, colors.data(), 0, 0, 0);
  }();
  return palette;
}

// Wraps the data in a new, non-stock object and returns its table handle.
template <class T>
HGDIOBJ AddNew(T data) {
  auto object = std::make_shared<GdiObject>();
  object->data = std::move(data);
  return AddObject(std::move(object));
}

}  // namespace

// Unlocks before deleting the surface. The palette is deleted only when this bitmap owns it, so
// the shared mono and BGR palettes survive.
BitmapData::~BitmapData() {
  if (so != nullptr) EngUnlockSurface(so);
  if (surface != nullptr) EngDeleteSurface(surface);
  if (ownsPalette && palette != nullptr) EngDeletePalette(palette);
}

HGDIOBJ AddObject(std::shared_ptr<GdiObject> object) {
  return HandleOf<HGDIOBJ>(Objects().Add(std::move(object)));
}

std::shared_ptr<GdiObject> FindObject(HGDIOBJ handle) { return Objects().Find(TokenOf(handle)); }

// The table drops its reference; any other holder, such as a DC's selected object pointers, keeps
// the object alive until it lets go.
std::shared_ptr<GdiObject> RemoveObject(HGDIOBJ handle) {
  return Objects().Remove(TokenOf(handle));
}

// Out-of-range indexes and indexes MakeStock has no case for return nullptr without setting an
// error. Otherwise the object is created on the first call and the same handle comes back
// afterwards.
std::shared_ptr<GdiObject> StockObject(INT index, HGDIOBJ* handle) {
  if (index < 0 || index >= kStockCount) return nullptr;
  StockTable& stock = Stock();
  std::lock_guard lock(stock.mutex);
  HGDIOBJ& slot = stock.handles[static_cast<std::size_t>(index)];
  if (slot == nullptr) {
    auto object = MakeStock(index);
    if (!object) return nullptr;
    slot = AddObject(std::move(object));
  }
  if (handle != nullptr) *handle = slot;
  return FindObject(slot);
}

// A 1x1 monochrome, top-down bitmap marked deviceMono. If creation fails the slot stays null and
// the next call tries again.
HGDIOBJ StockBitmap() {
  StockTable& stock = Stock();
  std::lock_guard lock(stock.mutex);
  if (stock.bitmap == nullptr) {
    auto object = MakeBitmap({1, 1}, BMF_1BPP, true, MonoPalette(), false);
    if (!object) return nullptr;
    object->stock = true;
    std::get<BitmapData>(object->data).deviceMono = true;
    stock.bitmap = AddObject(std::move(object));
  }
  return stock.bitmap;
}

// Created once, shared by every bitmap deeper than 8 bpp, and never deleted.
HPALETTE BgrPalette() {
  static const HPALETTE palette = EngCreatePalette(PAL_BGR, 0, nullptr, 0, 0, 0);
  return palette;
}

// COLORREF holds red in the low byte, then green, then blue: RGB(255, 128, 0) is 0x0080FF, giving
// red 0xFF, green 0x80 and blue 0. An unknown palette gives index 0.
ULONG ColorIndex(HPALETTE palette, COLORREF color) {
  const auto found = FindPalette(palette);
  if (!found) return 0;
  return found->FromRgb(
      {static_cast<BYTE>(color), static_cast<BYTE>(color >> 8), static_cast<BYTE>(color >> 16)});
}

// Opens the font on first use and caches it in the FontData, so later calls return the same
// object. A failed open leaves the cache empty, and the next call tries again.
const FontObject* RealizedFont(GdiObject& object) {
  auto* font = std::get_if<FontData>(&object.data);
  if (font == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if (!font->object) {
    const LOGFONTW& lf = font->logFont;
    FontRequest request;
    // Takes the face up to its first NUL; with no NUL in the array, all LF_FACESIZE characters are
    // used.
    const auto face = std::u16string_view(lf.lfFaceName, LF_FACESIZE);
    request.faceName = std::u16string(face.substr(0, face.find(u'\0')));
    request.height = lf.lfHeight;
    // FW_DONTCARE, which is 0, is asked for as normal weight.
    request.weight = lf.lfWeight == FW_DONTCARE ? FW_NORMAL : lf.lfWeight;
    request.italic = lf.lfItalic != 0;
    request.depth = GlyphDepth::Mono;
    request.widthScale = font->widthScale;
    auto opened = Font::Open(request);
    if (!opened) return nullptr;
    font->font = opened;
    font->object.emplace(std::move(opened));
  }
  return &*font->object;
}

}  // namespace zk::gdi::detail

using zk::gdi::detail::AddNew;
using zk::gdi::detail::AddObject;
using zk::gdi::detail::BgrPalette;
using zk::gdi::detail::BitmapData;
using zk::gdi::detail::BrushData;
using zk::gdi::detail::FindObject;
using zk::gdi::detail::FontData;
using zk::gdi::detail::FormatOf;
using zk::gdi::detail::GdiObject;
using zk::gdi::detail::MakeBitmap;
using zk::gdi::detail::MonoPalette;
using zk::gdi::detail::PenData;
using zk::gdi::detail::RemoveObject;
using zk::gdi::detail::StockObject;

// The LOGFONTW is stored exactly as given, with no checks; the font is only opened later, by
// RealizedFont.
HFONT CreateFontIndirectW(const LOGFONTW* logFont) {
  if (logFont == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto object = std::make_shared<GdiObject>();
  object->data = FontData{*logFont, {}, {}};
  return static_cast<HFONT>(AddObject(std::move(object)));
}

namespace zk::gdi {

// The test is written as !(x > 0) so that NaN fails it along with zero and negative scales.
HFONT CreateStretchedFont(const LOGFONTW& logFont, double widthScale) {
  if (!(widthScale > 0)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto object = std::make_shared<GdiObject>();
  object->data = FontData{logFont, {}, {}, widthScale};
  return static_cast<HFONT>(AddObject(std::move(object)));
}

}  // namespace zk::gdi

// Each BYTE field keeps only the low 8 bits of its DWORD argument, and the face is cut to 31
// characters as in StockLogFont.
HFONT CreateFontW(INT height, INT width, INT escapement, INT orientation, INT weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision,
                  DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily, const WCHAR* faceName) {
  LOGFONTW lf{};
  lf.lfHeight = height;
  lf.lfWidth = width;
  lf.lfEscapement = escapement;
  lf.lfOrientation = orientation;
  lf.lfWeight = weight;
  lf.lfItalic = static_cast<BYTE>(italic);
  lf.lfUnderline = static_cast<BYTE>(underline);
  lf.lfStrikeOut = static_cast<BYTE>(strikeOut);
  lf.lfCharSet = static_cast<BYTE>(charSet);
  lf.lfOutPrecision = static_cast<BYTE>(outPrecision);
  lf.lfClipPrecision = static_cast<BYTE>(clipPrecision);
  lf.lfQuality = static_cast<BYTE>(quality);
  lf.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
  if (faceName != nullptr) {
    const std::u16string_view face(faceName);
    std::copy_n(face.begin(), std::min<std::size_t>(face.size(), LF_FACESIZE - 1), lf.lfFaceName);
  }
  return CreateFontIndirectW(&lf);
}

// A negative width becomes 0, and the colour's top byte is cleared. Widths 0 and 1 both draw as
// cosmetic pens, because the drawing code treats only widths above 1 as geometric.
HPEN CreatePen(INT style, INT width, COLORREF color) {
  if (style < PS_SOLID || style > PS_INSIDEFRAME) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return static_cast<HPEN>(AddNew(PenData{style, std::max(width, 0), color & 0xFFFFFFu}));
}

HBRUSH CreateSolidBrush(COLORREF color) {
  return static_cast<HBRUSH>(AddNew(BrushData{false, color & 0xFFFFFFu}));
}

// Unknown indexes return nullptr without setting an error.
HGDIOBJ GetStockObject(INT object) {
  HGDIOBJ handle = nullptr;
  return StockObject(object, &handle) ? handle : nullptr;
}

// Deleting a stock object reports success but keeps it in the table, so every later GetStockObject
// still finds it.
BOOL DeleteObject(HGDIOBJ object) {
  const auto found = FindObject(object);
  if (!found) return FailWith(ERROR_INVALID_HANDLE);
  if (found->stock) return TRUE;
  RemoveObject(object);
  return TRUE;
}

// Fonts answer with their LOGFONTW and bitmaps with a BITMAP; every other kind fails with
// ERROR_INVALID_HANDLE. A null buffer returns the size needed, and a buffer that is too small
// returns 0 without setting an error.
INT GetObjectW(HGDIOBJ object, INT size, void* buffer) {
  const auto found = FindObject(object);
  if (const auto* font = found ? std::get_if<FontData>(&found->data) : nullptr) {
    if (buffer == nullptr) return sizeof(LOGFONTW);
    if (size < static_cast<INT>(sizeof(LOGFONTW))) return 0;
    std::memcpy(buffer, &font->logFont, sizeof(LOGFONTW));
    return sizeof(LOGFONTW);
  }
  const auto* bitmap = found ? std::get_if<BitmapData>(&found->data) : nullptr;
  if (bitmap == nullptr || bitmap->so == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  if (buffer == nullptr) return sizeof(BITMAP);
  if (size < static_cast<INT>(sizeof(BITMAP))) return 0;
  const SURFOBJ& so = *bitmap->so;
  WORD bits = 0;
  // Maps the engine format back to a bit count by trying each supported depth; an unknown format
  // leaves 0.
  for (const UINT candidate : {1u, 4u, 8u, 24u, 32u}) {
    if (FormatOf(candidate) == so.iBitmapFormat) bits = static_cast<WORD>(candidate);
  }
  // lDelta is negative for bottom-up surfaces, so its absolute value gives the row size in bytes.
  const BITMAP description{0,
                           so.sizlBitmap.cx,
                           so.sizlBitmap.cy,
                           std::abs(so.lDelta),
                           1,
                           bits,
                           so.pvBits};
  std::memcpy(buffer, &description, sizeof description);
  return sizeof(BITMAP);
}

// *bits is cleared first so that every failure leaves it null.
HBITMAP CreateDIBSection(HDC /*hdc*/, const BITMAPINFO* info, UINT usage, void** bits,
                         HANDLE section, DWORD /*offset*/) {
  if (bits != nullptr) *bits = nullptr;
  if (info == nullptr || usage != DIB_RGB_COLORS || section != nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const BITMAPINFOHEADER& h = info->bmiHeader;
  const ULONG format = FormatOf(h.biBitCount);
  // INT_MIN height is rejected because negating it below would overflow.
  if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biWidth <= 0 || h.biHeight == 0 ||
      h.biHeight == std::numeric_limits<LONG>::min() || h.biPlanes != 1 ||
      h.biCompression != BI_RGB || format == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  HPALETTE palette = BgrPalette();
  bool ownsPalette = false;
  if (h.biBitCount <= 8) {
    // 4 bpp allows at most 16 entries; biClrUsed 0 means the full 16.
    const DWORD most = DWORD{1} << h.biBitCount;
    const DWORD count = h.biClrUsed == 0 ? most : h.biClrUsed;
    if (count > most) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
    std::vector<ULONG> colors(count);
    // The colour table follows the header, whatever size the header says.
    const auto* table = reinterpret_cast<const BYTE*>(info) + h.biSize;
    for (DWORD i = 0; i < count; ++i) {
      RGBQUAD q;
      std::memcpy(&q, table + i * sizeof(RGBQUAD), sizeof q);
      colors[i] = RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
    }
    palette = EngCreatePalette(PAL_INDEXED, count, colors.data(), 0, 0, 0);
    if (palette == nullptr) return nullptr;
    ownsPalette = true;
  }
  // A negative height means top-down rows: -100 gives 100 rows with row 0 at the top.
  const bool topDown = h.biHeight < 0;
  auto object = MakeBitmap({h.biWidth, topDown ? -h.biHeight : h.biHeight}, format, topDown,
                           palette, ownsPalette);
  if (!object) {
    if (ownsPalette) EngDeletePalette(palette);
    return nullptr;
  }
  // The pixel pointer is read before the object is moved into the table.
  void* memory = std::get<BitmapData>(object->data).so->pvBits;
  const HGDIOBJ handle = AddObject(std::move(object));
  if (bits != nullptr) *bits = memory;
  return static_cast<HBITMAP>(handle);
}

// Only 1, 24 and 32 bpp are accepted, and 1-bpp bitmaps get the shared monochrome palette. Bitmaps
// are always top-down, so the caller's first row lands in row 0.
HBITMAP CreateBitmap(INT width, INT height, UINT planes, UINT bitsPerPixel, const void* bits) {
  const ULONG format =
      bitsPerPixel == 1 || bitsPerPixel == 24 || bitsPerPixel == 32 ? FormatOf(bitsPerPixel) : 0;
  if (width <= 0 || height <= 0 || planes != 1 || format == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto object = MakeBitmap({width, height}, format, true,
                           bitsPerPixel == 1 ? MonoPalette() : BgrPalette(), false);
  if (!object) return nullptr;
  std::get<BitmapData>(object->data).deviceMono = bitsPerPixel == 1;
  if (bits != nullptr) {
    const SURFOBJ* so = std::get<BitmapData>(object->data).so;
    // The caller's rows are padded to 2 bytes, the engine's to 4.
    const std::size_t rowBytes = (static_cast<std::size_t>(width) * bitsPerPixel + 7) / 8;
    const std::size_t from = (static_cast<std::size_t>(width) * bitsPerPixel + 15) / 16 * 2;
    const auto* source = static_cast<const BYTE*>(bits);
    for (LONG y = 0; y < height; ++y) {
      std::memcpy(static_cast<BYTE*>(so->pvScan0) + static_cast<std::ptrdiff_t>(y) * so->lDelta,
                  source + static_cast<std::size_t>(y) * from, rowBytes);
    }
  }
  return static_cast<HBITMAP>(AddObject(std::move(object)));
}
