// A small printer driver for the DC tests: it records the driver functions
// GDI calls (see test_driver.h), hooks the drawing calls its configuration
// asks for and draws them with the engine.
#include "tests/platform/gdi/test_driver.h"

#include "platform/gdi/dc.h"
#include "platform/gdi/driver_functions.h"
#include "platform/spooler/jobs.h"
#include "platform/text/utf.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <type_traits>

namespace {

// Holds the state that all devices share: the call log, the configuration and the last enabled
// surface. The mutex is held by Record, ZkTestDriverConfigure and ZkTestDriverLog. The default
// hooks leave out PlgBlt, TransparentBlt, AlphaBlend and GradientFill, so the engine handles those
// itself.
struct State {
  std::mutex mutex;
  std::string log;
  ZkTestDriverConfig config{HOOK_BITBLT | HOOK_STRETCHBLT | HOOK_TEXTOUT | HOOK_STROKEPATH |
                                HOOK_FILLPATH | HOOK_STROKEANDFILLPATH | HOOK_LINETO |
                                HOOK_COPYBITS | HOOK_STRETCHBLTROP | HOOK_PAINT,
                            120, 80, 300, FALSE};
  HSURF surface = nullptr;
};

// A function-local static, so the state is built on first use from whichever entry point comes
// first.
State& Driver() {
  static State state;
  return state;
}

// Appends one newline-terminated line under the lock, so lines from different threads never mix.
void Record(const std::string& line) {
  std::lock_guard lock(Driver().mutex);
  Driver().log += line + "\n";
}

// One per DrvEnablePDEV call; the DHPDEV handed to GDI is this pointer, and DrvDisablePDEV deletes
// it. pages counts the pages of the current document.
struct Device {
  HANDLE printer = nullptr;
  HDEV hdev = nullptr;
  HPALETTE palette = nullptr;
  HSURF surface = nullptr;
  int pages = 0;
};

Device* Of(DHPDEV dhpdev) { return reinterpret_cast<Device*>(dhpdev); }
// The SURFOBJ overload relies on dhpdev, which EngAssociateSurface fills from the device's hdev,
// and gives null for a null surface.
Device* Of(SURFOBJ* pso) { return pso != nullptr ? Of(pso->dhpdev) : nullptr; }
// DrvResetPDEV compares against previous to report whether the reset is from the device made just
// before the latest.
DHPDEV latest = nullptr;    // the device made last
DHPDEV previous = nullptr;  // the one before it

std::string Text(const WCHAR* text) {
  return text != nullptr ? zk::text::Narrow(text) : std::string("-");
}

std::string Rect(const RECTL* r) {
  if (r == nullptr) return "-";
  return std::to_string(r->left) + "," + std::to_string(r->top) + "," + std::to_string(r->right) +
         "," + std::to_string(r->bottom);
}

std::string Hex(ULONG v) {
  char text[16];
  std::snprintf(text, sizeof text, "%x", v);
  return text;
}

// Page markers go to the printer only when writePages is set and the surface belongs to a device.
void Tag(SURFOBJ* pso, const std::string& tag) {
  Device* device = Of(pso);
  if (device == nullptr || !Driver().config.writePages) return;
  DWORD written = 0;
  WritePrinter(device->printer, const_cast<char*>(tag.data()), static_cast<DWORD>(tag.size()),
               &written);
}

// Logs the device name, the output, the DEVMODEW size and whether there is a printer handle, then
// reports the device's size and capabilities from the configuration and returns a new Device.
DHPDEV DrvEnablePDEV(DEVMODEW* pdm, LPWSTR pwszLogAddress, ULONG /*cPat*/,
                     HSURF* /*phsurfPatterns*/, ULONG cjCaps, ULONG* pdevcaps, ULONG cjDevInfo,
                     DEVINFO* pdi, HDEV /*hdev*/, LPWSTR pwszDeviceName, HANDLE hDriver) {
  std::string devmode = "-";
  if (pdm != nullptr) {
    WORD size = 0, extra = 0;
    // The WORDs at byte offsets 68 and 70 of DEVMODEW are dmSize and dmDriverExtra; their sum, the
    // whole devmode size, is logged. memcpy reads them without assuming alignment.
    std::memcpy(&size, reinterpret_cast<BYTE*>(pdm) + 68, 2);
    std::memcpy(&extra, reinterpret_cast<BYTE*>(pdm) + 70, 2);
    devmode = std::to_string(size + extra);
  }
  Record("EnablePDEV device=" + Text(pwszDeviceName) + " output=" + Text(pwszLogAddress) +
         " devmode=" + devmode + " printer=" + (hDriver != nullptr ? "set" : "-"));
  const ZkTestDriverConfig& c = Driver().config;
  GDIINFO gdi{};
  gdi.ulVersion = GDI_DRIVER_VERSION;
  gdi.ulTechnology = DT_RASPRINTER;
  // Millimetres from pixels: 600 pixels at 300 dpi gives 600 * 254 = 152400, then / 300 = 508,
  // then / 10 = 50.
  gdi.ulHorzSize = static_cast<ULONG>(c.width * 254 / static_cast<LONG>(c.dpi) / 10);
  gdi.ulVertSize = static_cast<ULONG>(c.height * 254 / static_cast<LONG>(c.dpi) / 10);
  gdi.ulHorzRes = static_cast<ULONG>(c.width);
  gdi.ulVertRes = static_cast<ULONG>(c.height);
  gdi.cBitsPixel = 24;
  gdi.cPlanes = 1;
  gdi.ulNumColors = 0xFFFFFF;
  gdi.ulLogPixelsX = gdi.ulLogPixelsY = c.dpi;
  gdi.ulAspectX = gdi.ulAspectY = c.dpi;
  // The diagonal aspect is dpi times 1.414, so 300 dpi gives 424.
  gdi.ulAspectXY = c.dpi * 1414 / 1000;
  // The physical page is 4 pixels wider and 6 taller than the printable area, which starts at
  // offset (2, 3).
  gdi.ptlPhysOffset = {2, 3};
  gdi.szlPhysSize = {c.width + 4, c.height + 6};
  auto device = new Device;
  device->printer = hDriver;
  device->palette = EngCreatePalette(PAL_RGB, 0, nullptr, 0, 0, 0);
  DEVINFO info{};
  info.flGraphicsCaps = GCAPS_HALFTONE;
  info.lfDefaultFont.lfHeight = -20;
  info.lfDefaultFont.lfWeight = FW_NORMAL;
  std::copy_n(u"Arial", 5, info.lfDefaultFont.lfFaceName);
  info.iDitherFormat = BMF_24BPP;
  info.hpalDefault = device->palette;
  // Copies no more than the caller's buffers can hold.
  std::memcpy(pdevcaps, &gdi, std::min<std::size_t>(cjCaps, sizeof gdi));
  std::memcpy(pdi, &info, std::min<std::size_t>(cjDevInfo, sizeof info));
  previous = latest;
  latest = reinterpret_cast<DHPDEV>(device);
  return latest;
}

// Stores the engine's hdev, which DrvEnableSurface needs for EngAssociateSurface, so it must come
// first.
void DrvCompletePDEV(DHPDEV dhpdev, HDEV hdev) {
  Of(dhpdev)->hdev = hdev;
  Record(std::string("CompletePDEV hdev=") + (hdev != nullptr ? "set" : "-"));
}

BOOL DrvResetPDEV(DHPDEV dhpdevOld, DHPDEV /*dhpdevNew*/) {
  Record(std::string("ResetPDEV same=") + (dhpdevOld == previous ? "1" : "0"));
  return TRUE;
}

// Deletes the palette made in DrvEnablePDEV before deleting the Device that holds it.
void DrvDisablePDEV(DHPDEV dhpdev) {
  Record("DisablePDEV");
  EngDeletePalette(Of(dhpdev)->palette);
  delete Of(dhpdev);
}

// Makes a 24 bpp top-down bitmap of the configured size, associates it with the configured hooks,
// erases it to white and publishes it through ZkTestDriverSurface. If association fails, the
// bitmap is deleted and null is returned.
HSURF DrvEnableSurface(DHPDEV dhpdev) {
  Record("EnableSurface");
  Device* device = Of(dhpdev);
  const ZkTestDriverConfig& c = Driver().config;
  const HBITMAP bitmap = EngCreateBitmap({c.width, c.height}, 0, BMF_24BPP, BMF_TOPDOWN, nullptr);
  const auto hsurf = reinterpret_cast<HSURF>(bitmap);
  if (!EngAssociateSurface(hsurf, device->hdev, c.hooks)) {
    EngDeleteSurface(hsurf);
    return nullptr;
  }
  SURFOBJ* so = EngLockSurface(hsurf);
  RECTL all{0, 0, c.width, c.height};
  EngEraseSurface(so, &all, 0xFFFFFF);
  EngUnlockSurface(so);
  device->surface = hsurf;
  Driver().surface = hsurf;
  return hsurf;
}

void DrvDisableSurface(DHPDEV dhpdev) {
  Record("DisableSurface");
  Device* device = Of(dhpdev);
  // Clears the shared surface only if it is this device's, so disabling an older device leaves the
  // newer one's surface visible.
  if (Driver().surface == device->surface) Driver().surface = nullptr;
  EngDeleteSurface(device->surface);
  device->surface = nullptr;
}

void DrvDisableDriver() { Record("DisableDriver"); }

BOOL DrvStartDoc(SURFOBJ* pso, LPWSTR pwszDocName, DWORD dwJobId) {
  Record("StartDoc doc=" + Text(pwszDocName) + " job=" + std::to_string(dwJobId));
  Of(pso)->pages = 0;
  return TRUE;
}

BOOL DrvStartPage(SURFOBJ* pso) {
  Record("StartPage");
  // Pre-increment, so the first page is 1; DrvSendPage tags the same number.
  Tag(pso, "<S " + std::to_string(++Of(pso)->pages) + ">");
  return TRUE;
}

BOOL DrvSendPage(SURFOBJ* pso) {
  Record("SendPage");
  Tag(pso, "<P " + std::to_string(Of(pso)->pages) + ">");
  return TRUE;
}

BOOL DrvEndDoc(SURFOBJ* pso, FLONG fl) {
  Record("EndDoc flags=" + std::to_string(fl));
  // ED_ABORTDOC ends the document with <A>; a normal end writes <E>.
  Tag(pso, (fl & ED_ABORTDOC) ? "<A>" : "<E>");
  return TRUE;
}

// QUERYESCSUPPORT reads a 4-byte escape number and answers 1 only for kZkTestEscape. That escape
// writes its input reversed into the output and returns the byte count: in {1, 2, 3} gives out {3,
// 2, 1} and 3. An output smaller than the input, or any other escape, returns 0.
ULONG DrvEscape(SURFOBJ* pso, ULONG iEsc, ULONG cjIn, PVOID pvIn, ULONG cjOut, PVOID pvOut) {
  Record("Escape " + Hex(iEsc) + " in=" + std::to_string(cjIn) + " out=" + std::to_string(cjOut) +
         " device=" + (Of(pso) != nullptr ? "set" : "-"));
  if (iEsc == QUERYESCSUPPORT && cjIn >= 4) {
    ULONG asked = 0;
    std::memcpy(&asked, pvIn, 4);
    return asked == kZkTestEscape ? 1 : 0;
  }
  if (iEsc != kZkTestEscape || cjOut < cjIn) return 0;
  const auto* in = static_cast<const BYTE*>(pvIn);
  std::reverse_copy(in, in + cjIn, static_cast<BYTE*>(pvOut));
  return cjIn;
}

// Each hooked drawing function logs the call and hands it unchanged to the matching Eng* routine,
// so hooked and unhooked drawing give the same pixels.
BOOL DrvBitBlt(SURFOBJ* psoTrg, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo,
               RECTL* prclTrg, POINTL* pptlSrc, POINTL* pptlMask, BRUSHOBJ* pbo, POINTL* pptlBrush,
               ROP4 rop4) {
  Record("BitBlt rop=" + Hex(rop4) + " source=" + (psoSrc != nullptr ? "1" : "0") + " " +
         Rect(prclTrg));
  return EngBitBlt(psoTrg, psoSrc, psoMask, pco, pxlo, prclTrg, pptlSrc, pptlMask, pbo, pptlBrush,
                   rop4);
}

BOOL DrvCopyBits(SURFOBJ* psoDest, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclDest,
                 POINTL* pptlSrc) {
  Record("CopyBits " + Rect(prclDest));
  return EngCopyBits(psoDest, psoSrc, pco, pxlo, prclDest, pptlSrc);
}

BOOL DrvStretchBlt(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco,
                   XLATEOBJ* pxlo, COLORADJUSTMENT* pca, POINTL* pptlHTOrg, RECTL* prclDest,
                   RECTL* prclSrc, POINTL* pptlMask, ULONG iMode) {
  Record("StretchBlt " + Rect(prclDest) + " from " + Rect(prclSrc));
  return EngStretchBlt(psoDest, psoSrc, psoMask, pco, pxlo, pca, pptlHTOrg, prclDest, prclSrc,
                       pptlMask, iMode);
}

BOOL DrvStretchBltROP(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco,
                      XLATEOBJ* pxlo, COLORADJUSTMENT* pca, POINTL* pptlHTOrg, RECTL* prclDest,
                      RECTL* prclSrc, POINTL* pptlMask, ULONG iMode, BRUSHOBJ* pbo, DWORD rop4) {
  Record("StretchBltROP rop=" + Hex(rop4));
  return EngStretchBltROP(psoDest, psoSrc, psoMask, pco, pxlo, pca, pptlHTOrg, prclDest, prclSrc,
                          pptlMask, iMode, pbo, rop4);
}

BOOL DrvTextOut(SURFOBJ* pso, STROBJ* pstro, FONTOBJ* pfo, CLIPOBJ* pco, RECTL* prclExtra,
                RECTL* prclOpaque, BRUSHOBJ* pboFore, BRUSHOBJ* pboOpaque, POINTL* pptlOrg,
                MIX mix) {
  std::string positions;
  // Glyph positions arrive in batches until STROBJ_bEnum returns FALSE; each batch is appended as
  // x,y pairs separated by semicolons.
  STROBJ_vEnumStart(pstro);
  ULONG count = 0;
  GLYPHPOS* glyphs = nullptr;
  BOOL more = TRUE;
  while (more) {
    more = STROBJ_bEnum(pstro, &count, &glyphs);
    for (ULONG i = 0; i < count; ++i) {
      if (!positions.empty()) positions += ";";
      positions += std::to_string(glyphs[i].ptl.x) + "," + std::to_string(glyphs[i].ptl.y);
    }
  }
  // The text is cGlyphs characters from pwszOrg, narrowed for the log.
  Record("TextOut text=" + zk::text::Narrow(std::u16string_view(pstro->pwszOrg, pstro->cGlyphs)) +
         " glyphs=" + std::to_string(pstro->cGlyphs) + " at=" + positions +
         " fore=" + Hex(pboFore->iSolidColor) + " opaque=" + Rect(prclOpaque));
  return EngTextOut(pso, pstro, pfo, pco, prclExtra, prclOpaque, pboFore, pboOpaque, pptlOrg, mix);
}

BOOL DrvStrokePath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo, BRUSHOBJ* pbo,
                   POINTL* pptlBrushOrg, LINEATTRS* plineattrs, MIX mix) {
  Record("StrokePath");
  return EngStrokePath(pso, ppo, pco, pxo, pbo, pptlBrushOrg, plineattrs, mix);
}

BOOL DrvFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* pptlBrushOrg,
                 MIX mix, FLONG flOptions) {
  Record("FillPath");
  return EngFillPath(pso, ppo, pco, pbo, pptlBrushOrg, mix, flOptions);
}

BOOL DrvStrokeAndFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo,
                          BRUSHOBJ* pboStroke, LINEATTRS* plineattrs, BRUSHOBJ* pboFill,
                          POINTL* pptlBrushOrg, MIX mixFill, FLONG flOptions) {
  Record("StrokeAndFillPath");
  return EngStrokeAndFillPath(pso, ppo, pco, pxo, pboStroke, plineattrs, pboFill, pptlBrushOrg,
                              mixFill, flOptions);
}

BOOL DrvLineTo(SURFOBJ* pso, CLIPOBJ* pco, BRUSHOBJ* pbo, LONG x1, LONG y1, LONG x2, LONG y2,
               RECTL* prclBounds, MIX mix) {
  Record("LineTo " + std::to_string(x1) + "," + std::to_string(y1) + "," + std::to_string(x2) +
         "," + std::to_string(y2));
  return EngLineTo(pso, pco, pbo, x1, y1, x2, y2, prclBounds, mix);
}

BOOL DrvPaint(SURFOBJ* pso, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* pptlBrushOrg, MIX mix) {
  Record("Paint");
  return EngPaint(pso, pco, pbo, pptlBrushOrg, mix);
}

// The table's functions have the types GDI calls them by.
static_assert(std::is_same_v<decltype(&DrvEnablePDEV), PFN_DrvEnablePDEV>);
static_assert(std::is_same_v<decltype(&DrvCompletePDEV), PFN_DrvCompletePDEV>);
static_assert(std::is_same_v<decltype(&DrvResetPDEV), PFN_DrvResetPDEV>);
static_assert(std::is_same_v<decltype(&DrvDisablePDEV), PFN_DrvDisablePDEV>);
static_assert(std::is_same_v<decltype(&DrvEnableSurface), PFN_DrvEnableSurface>);
static_assert(std::is_same_v<decltype(&DrvDisableSurface), PFN_DrvDisableSurface>);
static_assert(std::is_same_v<decltype(&DrvDisableDriver), PFN_DrvDisableDriver>);
static_assert(std::is_same_v<decltype(&DrvStartDoc), PFN_DrvStartDoc>);
static_assert(std::is_same_v<decltype(&DrvStartPage), PFN_DrvStartPage>);
static_assert(std::is_same_v<decltype(&DrvSendPage), PFN_DrvSendPage>);
static_assert(std::is_same_v<decltype(&DrvEndDoc), PFN_DrvEndDoc>);
static_assert(std::is_same_v<decltype(&DrvEscape), PFN_DrvEscape>);
static_assert(std::is_same_v<decltype(&DrvBitBlt), PFN_DrvBitBlt>);
static_assert(std::is_same_v<decltype(&DrvCopyBits), PFN_DrvCopyBits>);
static_assert(std::is_same_v<decltype(&DrvStretchBlt), PFN_DrvStretchBlt>);
static_assert(std::is_same_v<decltype(&DrvStretchBltROP), PFN_DrvStretchBltROP>);
static_assert(std::is_same_v<decltype(&DrvTextOut), PFN_DrvTextOut>);
static_assert(std::is_same_v<decltype(&DrvStrokePath), PFN_DrvStrokePath>);
static_assert(std::is_same_v<decltype(&DrvFillPath), PFN_DrvFillPath>);
static_assert(std::is_same_v<decltype(&DrvStrokeAndFillPath), PFN_DrvStrokeAndFillPath>);
static_assert(std::is_same_v<decltype(&DrvLineTo), PFN_DrvLineTo>);
static_assert(std::is_same_v<decltype(&DrvPaint), PFN_DrvPaint>);

// A driver function goes into the DRVFN table as a generic PFN by way of a plain function-pointer
// cast.
template <class F>
DRVFN Entry(ULONG index, F function) {
  return DRVFN{index, reinterpret_cast<PFN>(reinterpret_cast<void (*)()>(function))};
}

// Twenty-two entries, each pairing a GDI index with its function.
DRVFN kFunctions[] = {
    Entry(INDEX_DrvEnablePDEV, &DrvEnablePDEV),
    Entry(INDEX_DrvCompletePDEV, &DrvCompletePDEV),
    Entry(INDEX_DrvResetPDEV, &DrvResetPDEV),
    Entry(INDEX_DrvDisablePDEV, &DrvDisablePDEV),
    Entry(INDEX_DrvEnableSurface, &DrvEnableSurface),
    Entry(INDEX_DrvDisableSurface, &DrvDisableSurface),
    Entry(INDEX_DrvDisableDriver, &DrvDisableDriver),
    Entry(INDEX_DrvStartDoc, &DrvStartDoc),
    Entry(INDEX_DrvStartPage, &DrvStartPage),
    Entry(INDEX_DrvSendPage, &DrvSendPage),
    Entry(INDEX_DrvEndDoc, &DrvEndDoc),
    Entry(INDEX_DrvEscape, &DrvEscape),
    Entry(INDEX_DrvBitBlt, &DrvBitBlt),
    Entry(INDEX_DrvCopyBits, &DrvCopyBits),
    Entry(INDEX_DrvStretchBlt, &DrvStretchBlt),
    Entry(INDEX_DrvStretchBltROP, &DrvStretchBltROP),
    Entry(INDEX_DrvTextOut, &DrvTextOut),
    Entry(INDEX_DrvStrokePath, &DrvStrokePath),
    Entry(INDEX_DrvFillPath, &DrvFillPath),
    Entry(INDEX_DrvStrokeAndFillPath, &DrvStrokeAndFillPath),
    Entry(INDEX_DrvLineTo, &DrvLineTo),
    Entry(INDEX_DrvPaint, &DrvPaint),
};

}  // namespace

// Logs the engine version, refuses a buffer smaller than DRVENABLEDATA, and hands GDI the version,
// the entry count and the table.
extern "C" BOOL DrvEnableDriver(ULONG iEngineVersion, ULONG cj, DRVENABLEDATA* pded) {
  Record("EnableDriver " + Hex(iEngineVersion));
  if (cj < sizeof(DRVENABLEDATA)) return FALSE;
  pded->iDriverVersion = DDI_DRIVER_VERSION_NT5_01;
  pded->c = sizeof kFunctions / sizeof kFunctions[0];
  pded->pdrvfn = kFunctions;
  return TRUE;
}

// Replaces the whole configuration under the lock; DrvEnablePDEV and DrvEnableSurface read it when
// they run, so a change applies to devices and surfaces enabled afterwards.
extern "C" void ZkTestDriverConfigure(const ZkTestDriverConfig* config) {
  std::lock_guard lock(Driver().mutex);
  Driver().config = *config;
}

// Copies at most size bytes, adds no terminator, and returns the full log length, so a call with a
// null buffer gives the size to allocate.
extern "C" std::size_t ZkTestDriverLog(char* buffer, std::size_t size) {
  std::lock_guard lock(Driver().mutex);
  const std::string& log = Driver().log;
  if (buffer != nullptr) std::memcpy(buffer, log.data(), std::min(size, log.size()));
  return log.size();
}

// The surface most recently enabled, or null once its device has disabled it.
extern "C" HSURF ZkTestDriverSurface() { return Driver().surface; }
