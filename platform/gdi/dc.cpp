// Device contexts: the table, memory DCs, selecting objects, attributes and
// device capabilities.
#include "platform/gdi/dc_context.h"
#include "platform/gdi/detail.h"
#include "platform/gdi/device.h"
#include "platform/gdi/engine.h"
#include "platform/gdi/handle_table.h"

#include <string_view>
#include <utility>
#include <variant>

namespace zk::gdi::detail {
namespace {

// Every DC handle in this file resolves through this one table, which holds a shared pointer to
// each DeviceContext until RemoveDC takes it out.
HandleTable<DeviceContext>& Contexts() {
  // Never destroyed: objects left at exit would release engine surfaces
  // after the engine's own tables are gone.
  static auto* table = new HandleTable<DeviceContext>;
  return *table;
}

// What a memory DC made without a reference answers: a 96-dpi colour display
// without a screen.
GDIINFO DisplayCaps() {
  // Fields left zero, such as the size and resolution, make GetDeviceCaps answer 0 for HORZSIZE or
  // HORZRES. With 24 bits a pixel, NUMCOLORS answers -1 rather than ulNumColors.
  GDIINFO caps{};
  caps.ulVersion = GDI_DRIVER_VERSION;
  caps.ulTechnology = DT_RASDISPLAY;
  caps.cBitsPixel = 24;
  caps.cPlanes = 1;
  caps.ulNumColors = 0xFFFFFFFFu;
  caps.ulLogPixelsX = 96;
  caps.ulLogPixelsY = 96;
  caps.ulAspectX = 36;
  caps.ulAspectY = 36;
  caps.ulAspectXY = 51;
  return caps;
}

}  // namespace

// A miss sets ERROR_INVALID_HANDLE here, so callers only return their own failure value.
std::shared_ptr<DeviceContext> FindDC(HDC hdc) {
  auto dc = Contexts().Find(TokenOf(hdc));
  if (!dc) SetLastError(ERROR_INVALID_HANDLE);
  return dc;
}

HDC AddDC(std::shared_ptr<DeviceContext> dc) {
  return HandleOf<HDC>(Contexts().Add(std::move(dc)));
}

// The DC is handed back rather than destroyed, so a call still holding the pointer from FindDC
// keeps a live context.
std::shared_ptr<DeviceContext> RemoveDC(HDC hdc) { return Contexts().Remove(TokenOf(hdc)); }

// Selects a black pen and a white brush. The font is the device's default when it names a face, or
// else the system font. A DC without a device also gets the stock bitmap, marked as selected into
// `hdc`.
void SelectDefaults(DeviceContext& dc, HDC hdc) {
  dc.pen = StockObject(BLACK_PEN, &dc.penHandle);
  dc.brush = StockObject(WHITE_BRUSH, &dc.brushHandle);
  const LOGFONTW* deviceFont = dc.device ? &dc.device->devInfo.lfDefaultFont : nullptr;
  if (deviceFont != nullptr && deviceFont->lfFaceName[0] != 0) {
    auto font = std::make_shared<GdiObject>();
    font->data = FontData{*deviceFont, {}, {}};
    dc.font = font;
    // The font is recorded in ownFontHandle so that ReleaseObjects removes it from the object
    // table.
    dc.fontHandle = dc.ownFontHandle = AddObject(std::move(font));
  } else {
    dc.font = StockObject(SYSTEM_FONT, &dc.fontHandle);
  }
  if (!dc.device) {
    dc.bitmapHandle = StockBitmap();
    dc.bitmap = FindObject(dc.bitmapHandle);
    if (dc.bitmap) std::get<BitmapData>(dc.bitmap->data).selectedInto = hdc;
  }
}

// Clears the bitmap's selection mark so it can be selected into another DC. The stock bitmap is
// left as it is.
void ReleaseObjects(DeviceContext& dc) {
  if (dc.bitmap && !dc.bitmap->stock) {
    std::get<BitmapData>(dc.bitmap->data).selectedInto = nullptr;
  }
  dc.bitmap.reset();
  dc.font.reset();
  dc.pen.reset();
  dc.brush.reset();
  // The device-default font is removed even when another font has since been selected in its
  // place.
  if (dc.ownFontHandle != nullptr) RemoveObject(dc.ownFontHandle);
  dc.ownFontHandle = nullptr;
}

// A DC with a device draws on the device surface, through the driver's hooks. Otherwise it draws
// on the selected bitmap's surface, leaving hooks and driver at the Target defaults. Either way,
// no surface object fails with ERROR_INVALID_PARAMETER.
std::optional<Target> DrawTarget(const DeviceContext& dc) {
  Target target;
  if (dc.device) {
    if (dc.device->so == nullptr) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return std::nullopt;
    }
    target.so = dc.device->so;
    target.hooks = SurfaceHooks(dc.device->surface);
    target.driver = dc.device->driver.get();
    target.palette =
        dc.device->devInfo.hpalDefault != nullptr ? dc.device->devInfo.hpalDefault : BgrPalette();
    return target;
  }
  const auto* bitmap = dc.bitmap ? std::get_if<BitmapData>(&dc.bitmap->data) : nullptr;
  if (bitmap == nullptr || bitmap->so == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return std::nullopt;
  }
  target.so = bitmap->so;
  target.palette = bitmap->palette;
  return target;
}

}  // namespace zk::gdi::detail

namespace gd = zk::gdi::detail;

// The capabilities are copied once, so later changes to `reference` do not reach this DC.
HDC CreateCompatibleDC(HDC reference) {
  GDIINFO caps = gd::DisplayCaps();
  if (reference != nullptr) {
    const auto ref = gd::FindDC(reference);
    if (!ref) return nullptr;
    caps = ref->Caps();
  }
  auto dc = std::make_shared<gd::DeviceContext>();
  dc->memoryCaps = caps;
  gd::DeviceContext& raw = *dc;
  // The DC is registered before SelectDefaults because the bitmap's selection mark needs the
  // handle. `raw` stays valid while the table holds the DC.
  const HDC hdc = gd::AddDC(std::move(dc));
  gd::SelectDefaults(raw, hdc);
  // Without the stock bitmap the DC could not draw, so it is taken out again.
  if (!raw.bitmap) {
    gd::RemoveDC(hdc);
    return nullptr;
  }
  return hdc;
}

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object) {
  const auto dc = gd::FindDC(hdc);
  if (!dc) return nullptr;
  auto found = gd::FindObject(object);
  if (!found) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  // Stores the new object in the slot and returns the handle it replaces.
  const auto swap = [&](HGDIOBJ& handle, std::shared_ptr<gd::GdiObject>& slot) {
    const HGDIOBJ previous = handle;
    handle = object;
    slot = std::move(found);
    return previous;
  };
  if (std::holds_alternative<gd::FontData>(found->data)) return swap(dc->fontHandle, dc->font);
  if (std::holds_alternative<gd::PenData>(found->data)) return swap(dc->penHandle, dc->pen);
  if (std::holds_alternative<gd::BrushData>(found->data)) return swap(dc->brushHandle, dc->brush);

  auto& bitmap = std::get<gd::BitmapData>(found->data);
  if (dc->IsPrinter()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // Selecting the current bitmap again returns at once. Otherwise its mark, already `hdc`, would
  // fail the check below.
  if (found == dc->bitmap) return object;
  // The stock bitmap may sit in many DCs, so only other bitmaps are marked and checked.
  if (!found->stock) {
    if (bitmap.selectedInto != nullptr) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
    bitmap.selectedInto = hdc;
  }
  // The old bitmap is released only after the new one is claimed. A rejected selection therefore
  // leaves the DC unchanged.
  if (dc->bitmap && !dc->bitmap->stock) {
    std::get<gd::BitmapData>(dc->bitmap->data).selectedInto = nullptr;
  }
  return swap(dc->bitmapHandle, dc->bitmap);
}

COLORREF SetTextColor(HDC hdc, COLORREF color) {
  const auto dc = gd::FindDC(hdc);
  if (!dc) return CLR_INVALID;
  // The high byte is dropped: 0x010000FF is stored as 0x0000FF. The previous colour is returned.
  return std::exchange(dc->textColor, color & 0xFFFFFFu);
}

COLORREF SetBkColor(HDC hdc, COLORREF color) {
  const auto dc = gd::FindDC(hdc);
  if (!dc) return CLR_INVALID;
  return std::exchange(dc->bkColor, color & 0xFFFFFFu);
}

INT SetBkMode(HDC hdc, INT mode) {
  const auto dc = gd::FindDC(hdc);
  if (!dc) return 0;
  // An invalid mode leaves the DC's mode unchanged and returns 0, as a missing DC does.
  if (mode != TRANSPARENT && mode != OPAQUE) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return std::exchange(dc->bkMode, mode);
}

COLORREF GetTextColor(HDC hdc) {
  const auto dc = gd::FindDC(hdc);
  return dc ? dc->textColor : CLR_INVALID;
}

COLORREF GetBkColor(HDC hdc) {
  const auto dc = gd::FindDC(hdc);
  return dc ? dc->bkColor : CLR_INVALID;
}

INT GetBkMode(HDC hdc) {
  const auto dc = gd::FindDC(hdc);
  return dc ? dc->bkMode : 0;
}

UINT SetTextAlign(HDC hdc, UINT align) {
  const auto dc = gd::FindDC(hdc);
  if (!dc) return GDI_ERROR;
  // The alignment is stored without checking its flags.
  return std::exchange(dc->textAlign, align);
}

INT GetDeviceCaps(HDC hdc, INT index) {
  const auto dc = gd::FindDC(hdc);
  if (!dc) return 0;
  const GDIINFO& c = dc->Caps();
  const auto i = [](ULONG v) { return static_cast<INT>(v); };
  switch (index) {
    case DRIVERVERSION: return i(c.ulVersion);
    case TECHNOLOGY: return i(c.ulTechnology);
    case HORZSIZE: return i(c.ulHorzSize);
    case VERTSIZE: return i(c.ulVertSize);
    case HORZRES: return i(c.ulHorzRes);
    case VERTRES: return i(c.ulVertRes);
    case BITSPIXEL: return i(c.cBitsPixel);
    case PLANES: return i(c.cPlanes);
    // More than 8 bits a pixel answers -1. For example, the 24-bit DisplayCaps answers -1.
    case NUMCOLORS: return c.cBitsPixel > 8 ? -1 : i(c.ulNumColors);
    case RASTERCAPS:
      // A fixed set, the same for every DC, not read from the capabilities.
      return RC_BITBLT | RC_BITMAP64 | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT | RC_STRETCHDIB;
    case ASPECTX: return i(c.ulAspectX);
    case ASPECTY: return i(c.ulAspectY);
    case ASPECTXY: return i(c.ulAspectXY);
    case LOGPIXELSX: return i(c.ulLogPixelsX);
    case LOGPIXELSY: return i(c.ulLogPixelsY);
    // The physical page values are answered for printers only; memory DCs get 0.
    case PHYSICALWIDTH: return dc->IsPrinter() ? c.szlPhysSize.cx : 0;
    case PHYSICALHEIGHT: return dc->IsPrinter() ? c.szlPhysSize.cy : 0;
    case PHYSICALOFFSETX: return dc->IsPrinter() ? c.ptlPhysOffset.x : 0;
    case PHYSICALOFFSETY: return dc->IsPrinter() ? c.ptlPhysOffset.y : 0;
    default: return 0;
  }
}
