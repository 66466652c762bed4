// Pictures onto a DC: BitBlt from another DC's surface and StretchDIBits
// from a picture in memory. A plain copy of the same size goes to
// DrvCopyBits (or DrvBitBlt) and otherwise to EngCopyBits; other raster
// operations to DrvBitBlt or EngBitBlt; a change of size to DrvStretchBlt
// (DrvStretchBltROP for other operations than a copy) or the engine's.
#include "platform/gdi/clip_object.h"
#include "platform/gdi/dc_context.h"
#include "platform/gdi/detail.h"
#include "platform/gdi/engine.h"
#include "platform/gdi/xlate_object.h"
#include "platform/win32/last_error.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

namespace zk::gdi::detail {
namespace {

// What the DC leaves to the default: no colour adjustment.
constexpr COLORADJUSTMENT kNoAdjustment{
    sizeof(COLORADJUSTMENT), 0, 0, 10000, 10000, 10000, 0, 10000, 0, 0, 0, 0};

// GDI's stretch mode of a new DC.
constexpr ULONG kStretchMode = BLACKONWHITE;

struct Source {
  SURFOBJ* so = nullptr;
  HPALETTE palette = nullptr;
  bool deviceMono = false;
};

// Source colours into the destination's: a black-and-white device bitmap
// takes the DC's text and background colours.
std::optional<XlateObject> Translation(const DeviceContext& dc, const Target& t, const Source& s) {
  if (s.deviceMono) return XlateObject::FromTable({t.Color(dc.textColor), t.Color(dc.bkColor)});
  return XlateObject::FromPalettes(s.palette, t.palette);
}

// One transfer of `from` (well ordered, in source pixels) onto `to` (may be
// inverted: a mirror image).
BOOL Transfer(const DeviceContext& dc, const Target& t, const Source& s, RECTL to, RECTL from,
              DWORD rop) {
  auto xlate = Translation(dc, t, s);
  if (!xlate) return FailWith(ERROR_INVALID_PARAMETER);
  ClipObject clip = ClipObject::Rect(t.Bounds());
  const BYTE rop3 = static_cast<BYTE>(rop >> 16);
  const ROP4 rop4 = Rop4FromRop3(rop);
  const auto* brushData = dc.brush ? std::get_if<BrushData>(&dc.brush->data) : nullptr;
  BRUSHOBJ brush{
      brushData != nullptr && !brushData->null ? t.Color(brushData->color) : BRUSHOBJ_NOT_SOLID,
      nullptr, 0};
  POINTL origin{0, 0};
  const bool sameSize =
      to.right - to.left == from.right - from.left && to.bottom - to.top == from.bottom - from.top;
  if (sameSize) {
    POINTL at{from.left, from.top};
    if (rop3 == ROP3_SRCCOPY) {
      if (const auto own = t.Route<PFN_DrvCopyBits>(INDEX_DrvCopyBits, HOOK_COPYBITS, nullptr)) {
        return own(t.so, s.so, clip.get(), xlate->get(), &to, &at);
      }
      if ((t.hooks & HOOK_BITBLT) == 0) {
        return EngCopyBits(t.so, s.so, clip.get(), xlate->get(), &to, &at);
      }
    }
    return t.Route(INDEX_DrvBitBlt, HOOK_BITBLT, &EngBitBlt)(
        t.so, s.so, nullptr, clip.get(), xlate->get(), &to, &at, nullptr, &brush, &origin, rop4);
  }
  COLORADJUSTMENT adjustment = kNoAdjustment;
  if (rop3 == ROP3_SRCCOPY) {
    return t.Route(INDEX_DrvStretchBlt, HOOK_STRETCHBLT, &EngStretchBlt)(
        t.so, s.so, nullptr, clip.get(), xlate->get(), &adjustment, &origin, &to, &from, nullptr,
        kStretchMode);
  }
  return t.Route(INDEX_DrvStretchBltROP, HOOK_STRETCHBLTROP, &EngStretchBltROP)(
      t.so, s.so, nullptr, clip.get(), xlate->get(), &adjustment, &origin, &to, &from, nullptr,
      kStretchMode, &brush, rop4);
}

ULONG DibFormat(WORD bits) {
  switch (bits) {
    case 1: return BMF_1BPP;
    case 4: return BMF_4BPP;
    case 8: return BMF_8BPP;
    case 24: return BMF_24BPP;
    case 32: return BMF_32BPP;
    default: return 0;
  }
}

// The caller's picture as an engine bitmap over its own memory, with the
// palette of its colour table; both go with the object.
class PictureSurface {
 public:
  static std::optional<PictureSurface> Make(const BITMAPINFO& info, const void* bits) {
    const BITMAPINFOHEADER& h = info.bmiHeader;
    const ULONG format = DibFormat(h.biBitCount);
    if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biWidth <= 0 || h.biHeight == 0 ||
        h.biHeight == std::numeric_limits<LONG>::min() || h.biPlanes != 1 ||
        h.biCompression != BI_RGB || format == 0) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return std::nullopt;
    }
    PictureSurface picture;
    picture.height_ = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    picture.bottomUp_ = h.biHeight > 0;
    if (h.biBitCount <= 8) {
      const DWORD most = DWORD{1} << h.biBitCount;
      const DWORD count = h.biClrUsed == 0 ? most : h.biClrUsed;
      if (count > most) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return std::nullopt;
      }
      std::vector<ULONG> colors(count);
      const auto* table = reinterpret_cast<const BYTE*>(&info) + h.biSize;
      for (DWORD i = 0; i < count; ++i) {
        RGBQUAD q;
        std::memcpy(&q, table + i * sizeof(RGBQUAD), sizeof q);
        colors[i] = RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
      }
      picture.palette_ = EngCreatePalette(PAL_INDEXED, count, colors.data(), 0, 0, 0);
      if (picture.palette_ == nullptr) return std::nullopt;
      picture.ownsPalette_ = true;
    } else {
      picture.palette_ = BgrPalette();
    }
    const HBITMAP hbm =
        EngCreateBitmap({h.biWidth, picture.height_}, 0, format,
                        picture.bottomUp_ ? 0 : BMF_TOPDOWN, const_cast<void*>(bits));
    if (hbm == nullptr) return std::nullopt;
    picture.surface_ = reinterpret_cast<HSURF>(hbm);
    picture.so_ = EngLockSurface(picture.surface_);
    if (picture.so_ == nullptr) return std::nullopt;
    return picture;
  }

  PictureSurface(PictureSurface&& other) noexcept
      : surface_(std::exchange(other.surface_, nullptr)),
        so_(std::exchange(other.so_, nullptr)),
        palette_(other.palette_),
        ownsPalette_(std::exchange(other.ownsPalette_, false)),
        height_(other.height_),
        bottomUp_(other.bottomUp_) {}
  PictureSurface& operator=(PictureSurface&&) = delete;
  ~PictureSurface() {
    if (so_ != nullptr) EngUnlockSurface(so_);
    if (surface_ != nullptr) EngDeleteSurface(surface_);
    if (ownsPalette_) EngDeletePalette(palette_);
  }

  Source source() const { return {so_, palette_, false}; }
  // The picture's row counted from its own origin (the bottom row of a
  // bottom-up picture) as a surface row from the top.
  LONG TopOf(LONG y, LONG rows) const { return bottomUp_ ? height_ - (y + rows) : y; }

 private:
  PictureSurface() = default;
  HSURF surface_ = nullptr;
  SURFOBJ* so_ = nullptr;
  HPALETTE palette_ = nullptr;
  bool ownsPalette_ = false;
  LONG height_ = 0;
  bool bottomUp_ = false;
};

}  // namespace
}  // namespace zk::gdi::detail

namespace gd = zk::gdi::detail;

BOOL BitBlt(HDC hdc, INT x, INT y, INT width, INT height, HDC source, INT xSrc, INT ySrc,
            DWORD rop) {
  const auto dc = gd::FindDC(hdc);
  if (!dc) return FALSE;
  const auto target = gd::DrawTarget(*dc);
  if (!target) return FALSE;
  // A negative extent counts back from the given corner, on both sides.
  if (width < 0) {
    x += width;
    xSrc += width;
    width = -width;
  }
  if (height < 0) {
    y += height;
    ySrc += height;
    height = -height;
  }
  RECTL to{x, y, x + width, y + height};
  if (gd::IsEmpty(to)) return TRUE;
  const BYTE rop3 = static_cast<BYTE>(rop >> 16);
  gd::Source from;
  std::shared_ptr<gd::DeviceContext> sourceDc;
  if (Rop3UsesSource(rop3)) {
    sourceDc = gd::FindDC(source);
    if (!sourceDc) return FALSE;
    const auto sourceTarget = gd::DrawTarget(*sourceDc);
    if (!sourceTarget) return FALSE;
    from.so = sourceTarget->so;
    from.palette = sourceTarget->palette;
    const auto* bitmap =
        sourceDc->bitmap ? std::get_if<gd::BitmapData>(&sourceDc->bitmap->data) : nullptr;
    from.deviceMono = bitmap != nullptr && bitmap->deviceMono;
  } else {
    // A pattern or destination operation: no source to read.
    from.palette = target->palette;
  }
  return gd::Guarded([&] {
    return gd::Transfer(*dc, *target, from, to, {xSrc, ySrc, xSrc + width, ySrc + height}, rop);
  });
}

INT StretchDIBits(HDC hdc, INT xDest, INT yDest, INT destWidth, INT destHeight, INT xSrc, INT ySrc,
                  INT srcWidth, INT srcHeight, const void* bits, const BITMAPINFO* info, UINT usage,
                  DWORD rop) {
  if (info == nullptr || bits == nullptr || usage != DIB_RGB_COLORS) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const auto dc = gd::FindDC(hdc);
  if (!dc) return 0;
  const auto target = gd::DrawTarget(*dc);
  if (!target) return 0;
  if (destWidth == 0 || destHeight == 0 || srcWidth == 0 || srcHeight == 0) return 0;
  const auto picture = gd::PictureSurface::Make(*info, bits);
  if (!picture) return 0;
  // The source rectangle in surface rows; a negative source extent mirrors,
  // as a negative destination extent does.
  const LONG sw = std::abs(srcWidth), sh = std::abs(srcHeight);
  const LONG left = srcWidth < 0 ? xSrc + srcWidth : xSrc;
  const LONG bottom = srcHeight < 0 ? ySrc + srcHeight : ySrc;
  const LONG top = picture->TopOf(bottom, sh);
  RECTL from{left, top, left + sw, top + sh};
  RECTL to{xDest, yDest, xDest + destWidth, yDest + destHeight};
  if (srcWidth < 0) std::swap(to.left, to.right);
  if (srcHeight < 0) std::swap(to.top, to.bottom);
  const BOOL drawn =
      gd::Guarded([&] { return gd::Transfer(*dc, *target, picture->source(), to, from, rop); });
  return drawn ? static_cast<INT>(sh) : 0;
}

namespace {

// A copy of a picture's header and colour table, for a header to change.
std::vector<std::uint8_t> PictureHeaderCopy(const BITMAPINFO& info) {
  const BITMAPINFOHEADER& h = info.bmiHeader;
  DWORD colours = 0;
  if (h.biBitCount <= 8) colours = h.biClrUsed == 0 ? DWORD{1} << h.biBitCount : h.biClrUsed;
  const auto* first = reinterpret_cast<const std::uint8_t*>(&info);
  return {first, first + h.biSize + colours * sizeof(RGBQUAD)};
}

}  // namespace

INT SetDIBitsToDevice(HDC hdc, INT xDest, INT yDest, DWORD width, DWORD height, INT xSrc, INT ySrc,
                      UINT startScan, UINT lines, const void* bits, const BITMAPINFO* info, UINT usage) {
  if (info == nullptr || bits == nullptr || lines == 0 || width > 0x7FFFFFFF || height > 0x7FFFFFFF ||
      info->bmiHeader.biSize < sizeof(BITMAPINFOHEADER) || info->bmiHeader.biBitCount > 32 ||
      info->bmiHeader.biClrUsed > 256) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const LONG pictureHeight = info->bmiHeader.biHeight;
  const bool whole = startScan == 0 && lines >= static_cast<UINT>(std::abs(pictureHeight));
  if (whole) {
    return StretchDIBits(hdc, xDest, yDest, static_cast<INT>(width), static_cast<INT>(height), xSrc, ySrc,
                         static_cast<INT>(width), static_cast<INT>(height), bits, info, usage, SRCCOPY) != 0
               ? static_cast<INT>(lines)
               : 0;
  }
  if (pictureHeight < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // A band is a bottom-up picture of its own rows, the source moved down by
  // the rows below it; rows of the rectangle outside the band stay as they are.
  const LONG first = std::max<LONG>(ySrc, static_cast<LONG>(startScan));
  const LONG last = std::min<LONG>(ySrc + static_cast<LONG>(height), static_cast<LONG>(startScan + lines));
  if (first >= last) return static_cast<INT>(lines);
  std::vector<std::uint8_t> band = PictureHeaderCopy(*info);
  auto* header = reinterpret_cast<BITMAPINFOHEADER*>(band.data());
  header->biHeight = static_cast<LONG>(lines);
  header->biSizeImage = 0;
  const LONG rows = last - first;
  const INT drawn = StretchDIBits(hdc, xDest, yDest + (ySrc + static_cast<LONG>(height) - last),
                                  static_cast<INT>(width), rows, xSrc, first - static_cast<LONG>(startScan),
                                  static_cast<INT>(width), rows, bits,
                                  reinterpret_cast<const BITMAPINFO*>(band.data()), usage, SRCCOPY);
  return drawn != 0 ? static_cast<INT>(lines) : 0;
}
