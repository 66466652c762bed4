// The device has no fonts of its own: GDI renders every glyph and hands it
// over as a bitmap.
#include "driver/graphics/core/drv_functions.h"
#include "driver/graphics/core/pdev.h"

using zk::graphics::CheckedPdev;

extern "C" {

ULONG DrvGetGlyphMode(DHPDEV /*dhpdev*/, FONTOBJ* /*pfo*/) { return FO_GLYPHBITS; }

PVOID DrvQueryFont(DHPDEV dhpdev, ULONG_PTR /*iFile*/, ULONG /*iFace*/, ULONG_PTR* /*pid*/) {
  CheckedPdev(dhpdev);
  return nullptr;
}

PVOID DrvQueryFontTree(DHPDEV dhpdev, ULONG_PTR /*iFile*/, ULONG /*iFace*/, ULONG /*iMode*/, ULONG_PTR* /*pid*/) {
  CheckedPdev(dhpdev);
  return nullptr;
}

LONG DrvQueryFontData(DHPDEV dhpdev, FONTOBJ* /*pfo*/, ULONG /*iMode*/, HGLYPH /*hg*/, GLYPHDATA* /*pgd*/,
                      PVOID /*pv*/, ULONG /*cjSize*/) {
  constexpr LONG kFontDataError = -1;
  CheckedPdev(dhpdev);
  return kFontDataError;
}

}  // extern "C"
