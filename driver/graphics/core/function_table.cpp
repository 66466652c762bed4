/*
 * Builds the table of index and entry-point pairs that GDI receives from DrvEnableDriver. Each
 * pair links a GDI function index to the driver function that handles it. The table is built once
 * and kept in static storage, so the span handed out stays valid for the life of the module.
 */
#include "driver/graphics/core/function_table.h"

#include <array>

#include "driver/graphics/core/drv_functions.h"

namespace zk::graphics {

namespace {

// Through the generic function pointer type, which converts to and from
// any function pointer type without a warning.
template <class F>
PFN Fn(F* function) {
  // Going through the parameterless function pointer type first lets each differently typed Drv
  // function be stored as the single PFN type that DRVFN holds.
  return reinterpret_cast<PFN>(reinterpret_cast<void (*)()>(function));
}

// The array length comes from the header's count. An initializer with one entry too many fails to
// compile, while one entry too few leaves a value-initialised entry at the end.
constexpr std::size_t kCount = kDriverFunctionCount;

std::array<DRVFN, kCount> MakeTable() {
  // Each INDEX_ value must be paired with the function of the same name, since GDI calls through
  // the pointer by index.
  return {{
      {INDEX_DrvDisableDriver, Fn(&DrvDisableDriver)},
      {INDEX_DrvEnablePDEV, Fn(&DrvEnablePDEV)},
      {INDEX_DrvResetPDEV, Fn(&DrvResetPDEV)},
      {INDEX_DrvCompletePDEV, Fn(&DrvCompletePDEV)},
      {INDEX_DrvDisablePDEV, Fn(&DrvDisablePDEV)},
      {INDEX_DrvEnableSurface, Fn(&DrvEnableSurface)},
      {INDEX_DrvDisableSurface, Fn(&DrvDisableSurface)},
      {INDEX_DrvBitBlt, Fn(&DrvBitBlt)},
      {INDEX_DrvStretchBlt, Fn(&DrvStretchBlt)},
      {INDEX_DrvCopyBits, Fn(&DrvCopyBits)},
      {INDEX_DrvAlphaBlend, Fn(&DrvAlphaBlend)},
      {INDEX_DrvGradientFill, Fn(&DrvGradientFill)},
      {INDEX_DrvPlgBlt, Fn(&DrvPlgBlt)},
      {INDEX_DrvStretchBltROP, Fn(&DrvStretchBltROP)},
      {INDEX_DrvTransparentBlt, Fn(&DrvTransparentBlt)},
      {INDEX_DrvSynchronize, Fn(&DrvSynchronize)},
      {INDEX_DrvSynchronizeSurface, Fn(&DrvSynchronizeSurface)},
      {INDEX_DrvTextOut, Fn(&DrvTextOut)},
      {INDEX_DrvGetGlyphMode, Fn(&DrvGetGlyphMode)},
      {INDEX_DrvPaint, Fn(&DrvPaint)},
      {INDEX_DrvFillPath, Fn(&DrvFillPath)},
      {INDEX_DrvStrokeAndFillPath, Fn(&DrvStrokeAndFillPath)},
      {INDEX_DrvLineTo, Fn(&DrvLineTo)},
      {INDEX_DrvStrokePath, Fn(&DrvStrokePath)},
      {INDEX_DrvStartDoc, Fn(&DrvStartDoc)},
      {INDEX_DrvStartPage, Fn(&DrvStartPage)},
      {INDEX_DrvSendPage, Fn(&DrvSendPage)},
      {INDEX_DrvEndDoc, Fn(&DrvEndDoc)},
      {INDEX_DrvStartBanding, Fn(&DrvStartBanding)},
      {INDEX_DrvNextBand, Fn(&DrvNextBand)},
      {INDEX_DrvQueryFont, Fn(&DrvQueryFont)},
      {INDEX_DrvQueryFontTree, Fn(&DrvQueryFontTree)},
      {INDEX_DrvQueryFontData, Fn(&DrvQueryFontData)},
      {INDEX_DrvEscape, Fn(&DrvEscape)},
  }};
}

}  // namespace

std::span<DRVFN> DriverFunctionTable() {
  // This function-local static is initialised on the first call only, and C++ makes that first
  // initialisation thread-safe. Later calls return the same storage.
  static std::array<DRVFN, kCount> table = MakeTable();
  return table;
}

}  // namespace zk::graphics

// No state is released here.
extern "C" void DrvDisableDriver() {}
