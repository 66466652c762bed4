/*
 * Builds the records the device hands to GDI from a device record that is already set up: three
 * default fonts sized from the horizontal resolution, the GDIINFO page and halftone description,
 * and the DEVINFO capabilities. MakeDevInfo copies the fonts from pdev.defaultFonts by index and
 * reads pdev.palette, so MakeDefaultFonts and the palette's creation must come first. CopyToCaller
 * then places either record into a caller's buffer of any size.
 */
#include "driver/graphics/core/device_caps.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "driver/settings/windows_version.h"

namespace zk::graphics {

namespace {

// Used to turn a point size into device dots at the device's resolution.
constexpr LONG kPointsPerInch = 72;

struct DefaultFont {
  BYTE charSet;
  BYTE pitchAndFamily;
  std::u16string_view faceName;
};

// The order matters: MakeDevInfo takes entry 0 as the default font, 1 as the ANSI variable font
// and 2 as the ANSI fixed font.
constexpr std::array<DefaultFont, 3> kDefaultFonts{{
    {SHIFTJIS_CHARSET, 0x11, u"\uFF2D\uFF33 \u660E\u671D"},  // fixed pitch, roman
    {ANSI_CHARSET, 0x22, u"Helvetica"},                      // variable pitch, swiss
    {ANSI_CHARSET, 0x31, u"Courier"},                        // fixed pitch, modern
}};

constexpr BYTE kOutPrecision = 2;
constexpr BYTE kClipPrecision = 1;

CIECHROMA ToGdi(const settings::ChromaFields& c) { return {c.x, c.y, c.Y}; }

COLORINFO ToGdi(const settings::ColorInfoFields& c) {
  return {ToGdi(c.Red),          ToGdi(c.Green),        ToGdi(c.Blue),           ToGdi(c.Cyan),
          ToGdi(c.Magenta),      ToGdi(c.Yellow),       ToGdi(c.AlignmentWhite), c.RedGamma,
          c.GreenGamma,          c.BlueGamma,           c.MagentaInCyanDye,      c.YellowInCyanDye,
          c.CyanInMagentaDye,    c.YellowInMagentaDye,  c.CyanInYellowDye,       c.MagentaInYellowDye};
}

}  // namespace

std::array<LOGFONTW, 3> MakeDefaultFonts(DWORD xResolution) {
  // A 10-point height in dots, rounded up, made negative so that it gives the character height.
  // Example: 300 dpi gives (3000 + 71) / 72 = 42.
  const LONG height = -static_cast<LONG>((xResolution * 10 + 71) / kPointsPerInch);
  std::array<LOGFONTW, 3> fonts{};
  for (std::size_t i = 0; i < fonts.size(); ++i) {
    LOGFONTW& f = fonts[i];
    f.lfHeight = height;
    f.lfWeight = FW_NORMAL;
    f.lfCharSet = kDefaultFonts[i].charSet;
    f.lfOutPrecision = kOutPrecision;
    f.lfClipPrecision = kClipPrecision;
    f.lfPitchAndFamily = kDefaultFonts[i].pitchAndFamily;
    const auto face = kDefaultFonts[i].faceName;
    // At most LF_FACESIZE - 1 characters are copied, so the zero-initialised array always keeps a
    // terminating zero.
    std::copy_n(face.begin(), std::min<std::size_t>(face.size(), LF_FACESIZE - 1), f.lfFaceName);
  }
  return fonts;
}

GDIINFO MakeGdiInfo(const DriverPdev& pdev) {
  const PageGeometry& g = pdev.geometry;
  const bool portrait = IsPortrait(pdev.derived);
  const settings::HalftoneInfoFields& ht = pdev.halftone.devHtInfo;

  GDIINFO info{};
  info.ulVersion = kGdiInfoVersion;
  info.ulTechnology = DT_RASPRINTER;
  info.ulHorzSize = static_cast<ULONG>(g.printableWidth / 10);
  info.ulVertSize = static_cast<ULONG>(g.printableHeight / 10);
  info.ulHorzRes = static_cast<ULONG>(g.printableWidthDots);
  info.ulVertRes = static_cast<ULONG>(g.printableHeightDots);
  info.cBitsPixel = 24;
  info.cPlanes = 1;
  info.ulNumColors = kGdiInfoColours;
  // In landscape the two resolutions swap, so the logical X resolution follows the page's
  // horizontal axis.
  info.ulLogPixelsX = portrait ? pdev.reportedXResolution : pdev.reportedYResolution;
  info.ulLogPixelsY = portrait ? pdev.reportedYResolution : pdev.reportedXResolution;
  info.ulAspectX = info.ulLogPixelsX;
  info.ulAspectY = info.ulLogPixelsY;
  info.ulAspectXY = pdev.reportedDiagonal;
  info.xStyleStep = 1;
  info.yStyleStep = 1;
  // Example: 300 dpi gives 300 / 50 = 6, so with a step of 1 a style unit spans 6 pixels, or 1/50
  // inch.
  info.denStyleStep = static_cast<LONG>(info.ulLogPixelsX / kStyleStepsPerInch);
  info.ptlPhysOffset = {g.offsetXDots, g.offsetYDots};
  info.szlPhysSize = {g.paperWidthDots, g.paperHeightDots};
  info.ulNumPalReg = 0;
  info.ciDevice = ToGdi(ht.ColorInfo);
  info.ulDevicePelsDPI = ht.DevPelsDPI;
  info.ulPrimaryOrder = PRIMARY_ORDER_ABC;
  info.ulHTPatternSize = ht.HTPatternSize;
  info.ulHTOutputFormat = HT_FORMAT_24BPP;
  info.flHTFlags = HT_FLAG_HAS_BLACK_DYE;
  return info;
}

DEVINFO MakeDevInfo(const DriverPdev& pdev, int windowsVersionCode) {
  DEVINFO info{};
  // The extra capabilities are reported only when the running Windows version is not before Vista.
  info.flGraphicsCaps = kGraphicsCaps | (settings::IsBeforeVista(windowsVersionCode) ? 0 : kGraphicsCapsVista);
  // These indexes follow the order of kDefaultFonts.
  info.lfDefaultFont = pdev.defaultFonts[0];
  info.lfAnsiVarFont = pdev.defaultFonts[1];
  info.lfAnsiFixFont = pdev.defaultFonts[2];
  info.cFonts = pdev.fontCount;
  info.iDitherFormat = BMF_24BPP;
  info.cxDither = 0;
  info.cyDither = 0;
  info.hpalDefault = pdev.palette;
  info.flGraphicsCaps2 = 0;
  return info;
}

void CopyToCaller(std::span<std::uint8_t> buffer, const void* record, std::size_t recordSize) {
  // An empty buffer is left alone and nothing is written.
  if (buffer.empty()) return;
  std::fill(buffer.begin(), buffer.end(), std::uint8_t{0});
  // Example: a 100-byte buffer takes the first 100 bytes of a larger record; a buffer larger than
  // the record keeps zeros after it.
  std::memcpy(buffer.data(), record, std::min(buffer.size(), recordSize));
}

// Only kColourKindRgb gives PAL_RGB; every other value gives PAL_BGR.
ULONG PaletteModeOf(DWORD colourKind) { return colourKind == kColourKindRgb ? PAL_RGB : PAL_BGR; }

}  // namespace zk::graphics
