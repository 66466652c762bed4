// The control calls of the test printer driver (libZKTESTGD.so), which the
// DC tests look up with GetProcAddress on the driver module the DC loads.
//
// The driver records every driver function GDI calls, one line each:
//   EnableDriver <engine version hex>
//   EnablePDEV device=<name> output=<name|-> devmode=<size|-> printer=<set|->
//   CompletePDEV hdev=<set|-> same=<1 when the device is this driver's>
//   EnableSurface | DisableSurface | DisablePDEV | DisableDriver
//   ResetPDEV same=<1 when the old device is the previous one>
//   StartDoc doc=<name|-> job=<id> | StartPage | SendPage | EndDoc flags=<n>
//   Escape <n> in=<size> out=<size>
//   TextOut text=<utf-8> glyphs=<n> at=<x,y;...> fore=<hex> opaque=<l,t,r,b|->
//   BitBlt rop=<hex> source=<0|1> | CopyBits | StretchBlt <l,t,r,b> from <l,t,r,b>
//   StrokePath | FillPath | StrokeAndFillPath | LineTo <x1,y1,x2,y2> | Paint
// Hooked drawing calls are recorded and then drawn by the engine, so a DC
// gives the same pixels hooked or not.
#pragma once

#include "platform/gdi/types.h"

#include <cstddef>

// What the driver does; set before the DC is made.
struct ZkTestDriverConfig {
  FLONG hooks;  // given to EngAssociateSurface
  LONG width;   // page in pixels
  LONG height;
  ULONG dpi;
  BOOL writePages;  // DrvStartPage, DrvSendPage and DrvEndDoc write a tag each
};

// The tags written with writePages: "<S n>" at each page start, "<P n>" at
// each page sent, "<E>" at the end of the document ("<A>" when aborted).

using ZkTestDriverConfigureFn = void (*)(const ZkTestDriverConfig* config);
// Copies the record (lines ending in '\n') and returns its full size.
using ZkTestDriverLogFn = std::size_t (*)(char* buffer, std::size_t size);
// The surface of the current device, or NULL.
using ZkTestDriverSurfaceFn = HSURF (*)();

// The escape the driver answers: the input bytes reversed into the output.
inline constexpr ULONG kZkTestEscape = 0x5A4B;
