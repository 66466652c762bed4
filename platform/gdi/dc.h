// The application side of GDI: device contexts on printers and in memory,
// the drawing objects selected into them, documents and pages, escapes and
// the drawing calls a card application makes.
//
// A printer DC loads the printer's driver from the path the spooler gives
// for it and drives it through its function table; each drawing call goes to
// the driver's function when the surface hooks it, otherwise to the engine's
// routine. Memory DCs draw with the engine into the bitmap selected into
// them. Coordinates are device pixels (MM_TEXT); colours are COLORREF
// (0x00BBGGRR) and become the destination palette's index.
#pragma once

#include "platform/gdi/logfont.h"
#include "platform/gdi/rop.h"
#include "platform/gdi/types.h"
#include "platform/sync/handle.h"

// A device mode: bytes, read through the device-mode codec.
struct DEVMODEW;

struct HDC__;
struct HFONT__;
struct HPEN__;
struct HBRUSH__;
using HDC = HDC__*;
using HFONT = HFONT__*;
using HPEN = HPEN__*;
using HBRUSH = HBRUSH__*;
using HGDIOBJ = void*;

using COLORREF = DWORD;

constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b) {
  return static_cast<COLORREF>(r) | (static_cast<COLORREF>(g) << 8) |
         (static_cast<COLORREF>(b) << 16);
}
inline constexpr COLORREF CLR_INVALID = 0xFFFFFFFFu;
inline constexpr UINT GDI_ERROR = 0xFFFFFFFFu;
inline const HGDIOBJ HGDI_ERROR = reinterpret_cast<HGDIOBJ>(~std::uintptr_t{0});

// --- Documents ------------------------------------------------------------------

struct DOCINFOW {
  INT cbSize;
  const WCHAR* lpszDocName;
  const WCHAR* lpszOutput;    // a file to print to; null: the printer's port
  const WCHAR* lpszDatatype;  // null: the printer's default
  DWORD fwType;
};

// Results of the document and page calls at or below zero.
inline constexpr INT SP_ERROR = -1;

// ExtEscape: asks whether the driver takes an escape (input: the escape's
// number as a 32-bit integer).
inline constexpr INT QUERYESCSUPPORT = 8;

// --- Stock objects, pens, brushes, modes ----------------------------------------

inline constexpr INT WHITE_BRUSH = 0;
inline constexpr INT LTGRAY_BRUSH = 1;
inline constexpr INT GRAY_BRUSH = 2;
inline constexpr INT DKGRAY_BRUSH = 3;
inline constexpr INT BLACK_BRUSH = 4;
inline constexpr INT NULL_BRUSH = 5;
inline constexpr INT HOLLOW_BRUSH = NULL_BRUSH;
inline constexpr INT WHITE_PEN = 6;
inline constexpr INT BLACK_PEN = 7;
inline constexpr INT NULL_PEN = 8;
inline constexpr INT OEM_FIXED_FONT = 10;
inline constexpr INT ANSI_FIXED_FONT = 11;
inline constexpr INT ANSI_VAR_FONT = 12;
inline constexpr INT SYSTEM_FONT = 13;
inline constexpr INT DEVICE_DEFAULT_FONT = 14;
inline constexpr INT SYSTEM_FIXED_FONT = 16;
inline constexpr INT DEFAULT_GUI_FONT = 17;

inline constexpr INT PS_SOLID = 0;
inline constexpr INT PS_DASH = 1;
inline constexpr INT PS_DOT = 2;
inline constexpr INT PS_DASHDOT = 3;
inline constexpr INT PS_DASHDOTDOT = 4;
inline constexpr INT PS_NULL = 5;
inline constexpr INT PS_INSIDEFRAME = 6;

inline constexpr INT TRANSPARENT = 1;
inline constexpr INT OPAQUE = 2;

inline constexpr UINT TA_NOUPDATECP = 0;
inline constexpr UINT TA_UPDATECP = 1;
inline constexpr UINT TA_LEFT = 0;
inline constexpr UINT TA_RIGHT = 2;
inline constexpr UINT TA_CENTER = 6;
inline constexpr UINT TA_TOP = 0;
inline constexpr UINT TA_BOTTOM = 8;
inline constexpr UINT TA_BASELINE = 24;

inline constexpr UINT ETO_OPAQUE = 0x0002;
inline constexpr UINT ETO_CLIPPED = 0x0004;

// --- Bitmaps --------------------------------------------------------------------

struct BITMAPINFOHEADER {
  DWORD biSize;
  LONG biWidth;
  LONG biHeight;  // > 0: bottom-up rows; < 0: top-down
  WORD biPlanes;
  WORD biBitCount;
  DWORD biCompression;
  DWORD biSizeImage;
  LONG biXPelsPerMeter;
  LONG biYPelsPerMeter;
  DWORD biClrUsed;
  DWORD biClrImportant;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40);

struct RGBQUAD {
  BYTE rgbBlue;
  BYTE rgbGreen;
  BYTE rgbRed;
  BYTE rgbReserved;
};

// The header followed by the colour table (biClrUsed entries, or 2^bits
// when 0, for 1, 4 and 8 bits a pixel).
struct BITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[1];
};

inline constexpr DWORD BI_RGB = 0;
inline constexpr UINT DIB_RGB_COLORS = 0;
inline constexpr UINT DIB_PAL_COLORS = 1;

// --- Device capabilities ----------------------------------------------------------

inline constexpr INT DRIVERVERSION = 0;
inline constexpr INT TECHNOLOGY = 2;
inline constexpr INT HORZSIZE = 4;
inline constexpr INT VERTSIZE = 6;
inline constexpr INT HORZRES = 8;
inline constexpr INT VERTRES = 10;
inline constexpr INT BITSPIXEL = 12;
inline constexpr INT PLANES = 14;
inline constexpr INT NUMCOLORS = 24;
inline constexpr INT RASTERCAPS = 38;
inline constexpr INT ASPECTX = 40;
inline constexpr INT ASPECTY = 42;
inline constexpr INT ASPECTXY = 44;
inline constexpr INT LOGPIXELSX = 88;
inline constexpr INT LOGPIXELSY = 90;
inline constexpr INT PHYSICALWIDTH = 110;
inline constexpr INT PHYSICALHEIGHT = 111;
inline constexpr INT PHYSICALOFFSETX = 112;
inline constexpr INT PHYSICALOFFSETY = 113;

inline constexpr INT RC_BITBLT = 0x0001;
inline constexpr INT RC_BITMAP64 = 0x0008;
inline constexpr INT RC_DI_BITMAP = 0x0080;
inline constexpr INT RC_DIBTODEV = 0x0200;
inline constexpr INT RC_STRETCHBLT = 0x0800;
inline constexpr INT RC_STRETCHDIB = 0x2000;

// --- Calls ----------------------------------------------------------------------

// A DC on the printer named `device` (the driver name is not used; the
// printer's own driver is loaded). `output` is handed to the driver as the
// output name; `devmode`, when given, to DrvEnablePDEV. NULL with the last
// error set when the printer, its driver or the device cannot be had.
HDC CreateDCW(const WCHAR* driver, const WCHAR* device, const WCHAR* output,
              const DEVMODEW* devmode);
// A memory DC; `reference` (may be NULL) lends its device capabilities.
HDC CreateCompatibleDC(HDC reference);
// A printer DC gets a new device for the device mode; the driver carries the
// document over (DrvResetPDEV). Returns `hdc`, or NULL with the old device
// kept.
HDC ResetDCW(HDC hdc, const DEVMODEW* devmode);
// Ends an open document as aborted, releases the device and the driver.
BOOL DeleteDC(HDC hdc);

// StartDocW returns the spooler's job id; the others a positive value. On
// failure SP_ERROR with the last error set.
INT StartDocW(HDC hdc, const DOCINFOW* docInfo);
INT StartPage(HDC hdc);
INT EndPage(HDC hdc);
INT EndDoc(HDC hdc);
INT AbortDoc(HDC hdc);

// The driver's DrvEscape result; 0 when the DC has no driver or the driver
// takes no escapes.
INT ExtEscape(HDC hdc, INT escape, INT inputSize, const char* input, INT outputSize, char* output);

INT GetDeviceCaps(HDC hdc, INT index);

HFONT CreateFontIndirectW(const LOGFONTW* logFont);
HFONT CreateFontW(INT height, INT width, INT escapement, INT orientation, INT weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision,
                  DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily, const WCHAR* faceName);
namespace zk::gdi {
// A font as CreateFontIndirectW makes it, its glyphs and advances stretched
// across by `widthScale` (> 0); the renderer of the window model fits its
// faces to the dialog units so.
HFONT CreateStretchedFont(const LOGFONTW& logFont, double widthScale);
}  // namespace zk::gdi
// Styles PS_SOLID, PS_NULL and PS_INSIDEFRAME; dashed styles are drawn solid
// (the engine draws no line styles). Width 0 or 1: a cosmetic one-pixel pen.
HPEN CreatePen(INT style, INT width, COLORREF color);
HBRUSH CreateSolidBrush(COLORREF color);
HGDIOBJ GetStockObject(INT object);
// The previously selected object of the kind; NULL on failure. A bitmap can
// be selected into one memory DC at a time.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object);
// Stock objects are never deleted. An object still selected somewhere stays
// usable there until it is deselected.
BOOL DeleteObject(HGDIOBJ object);

// A bitmap of 1, 4, 8, 24 or 32 bits a pixel, uncompressed, with its bits at
// *bits for the caller to fill (rows as the header says: bottom-up for a
// positive height, each padded to 4 bytes).
HBITMAP CreateDIBSection(HDC hdc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section,
                         DWORD offset);
// A bitmap's size and layout, as GetObjectW describes it.
struct BITMAP {
  LONG bmType;
  LONG bmWidth;
  LONG bmHeight;
  LONG bmWidthBytes;
  WORD bmPlanes;
  WORD bmBitsPixel;
  void* bmBits;  // its pixels
};
// Describes a bitmap (BITMAP) or a font (LOGFONTW) into `buffer`: the
// bytes written; 0 for any other object or a short buffer. With no buffer,
// the size it needs.
INT GetObjectW(HGDIOBJ object, INT size, void* buffer);
// 1 bit a pixel (black and white) or 24 and 32 bits (blue, green, red bytes);
// rows top-down, each padded to 2 bytes; `bits` may be NULL.
HBITMAP CreateBitmap(INT width, INT height, UINT planes, UINT bitsPerPixel, const void* bits);

COLORREF SetTextColor(HDC hdc, COLORREF color);
COLORREF SetBkColor(HDC hdc, COLORREF color);
INT SetBkMode(HDC hdc, INT mode);
// CLR_INVALID / 0 for no DC.
COLORREF GetTextColor(HDC hdc);
COLORREF GetBkColor(HDC hdc);
INT GetBkMode(HDC hdc);
UINT SetTextAlign(HDC hdc, UINT align);

// One call reaches the driver as one DrvTextOut carrying the whole string.
BOOL TextOutW(HDC hdc, INT x, INT y, const WCHAR* text, INT count);
// ETO_OPAQUE fills `rect` with the background colour, ETO_CLIPPED clips the
// text to it; `dx` (may be NULL) gives the advance after each character.
BOOL ExtTextOutW(HDC hdc, INT x, INT y, UINT options, const RECT* rect, const WCHAR* text,
                 UINT count, const INT* dx);

// The width of the text as ExtTextOutW would advance over it without `dx`,
// and the height of the DC's font (ascent and descent).
BOOL GetTextExtentPoint32W(HDC hdc, const WCHAR* text, INT count, SIZE* size);

// Outlined with the pen and filled with the brush; right and bottom edges
// excluded.
BOOL Rectangle(HDC hdc, INT left, INT top, INT right, INT bottom);
BOOL Ellipse(HDC hdc, INT left, INT top, INT right, INT bottom);
BOOL Polygon(HDC hdc, const POINT* points, INT count);
BOOL MoveToEx(HDC hdc, INT x, INT y, POINT* previous);
BOOL LineTo(HDC hdc, INT x, INT y);
// Nonzero on success.
INT FillRect(HDC hdc, const RECT* rect, HBRUSH brush);

// The number of source rows drawn, or 0 on failure. `ySrc` counts from the
// bottom row of a bottom-up picture, as the picture's own coordinates do.
INT StretchDIBits(HDC hdc, INT xDest, INT yDest, INT destWidth, INT destHeight, INT xSrc, INT ySrc,
                  INT srcWidth, INT srcHeight, const void* bits, const BITMAPINFO* info, UINT usage,
                  DWORD rop);
// A picture's rectangle unscaled at (xDest, yDest). `bits` hold `lines`
// rows of the picture from row `startScan` (rows counted from the bottom of
// a bottom-up picture; a top-down one is drawn whole only). The number of
// rows given, or 0 on failure.
INT SetDIBitsToDevice(HDC hdc, INT xDest, INT yDest, DWORD width, DWORD height, INT xSrc, INT ySrc,
                      UINT startScan, UINT lines, const void* bits, const BITMAPINFO* info, UINT usage);
BOOL BitBlt(HDC hdc, INT x, INT y, INT width, INT height, HDC source, INT xSrc, INT ySrc,
            DWORD rop);
