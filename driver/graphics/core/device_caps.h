// What the device reports to GDI: GDIINFO, DEVINFO with the three default
// fonts, and the palette's mode.
#pragma once

#include <array>
#include <span>

#include "driver/graphics/core/pdev.h"
#include "platform/gdi/driver_interface.h"

namespace zk::graphics {

inline constexpr ULONG kGdiInfoVersion = 0x400;
inline constexpr ULONG kGdiInfoColours = 0xFFFFFF;
inline constexpr ULONG kStyleStepsPerInch = 50;
inline constexpr FLONG kGraphicsCaps = GCAPS_HALFTONE | GCAPS_DONTJOURNAL;
// Added from Windows Vista on.
inline constexpr FLONG kGraphicsCapsVista = GCAPS_BEZIERS | GCAPS_ALTERNATEFILL | GCAPS_WINDINGFILL;

// The three fonts of DEVINFO for a horizontal resolution.
std::array<LOGFONTW, 3> MakeDefaultFonts(DWORD xResolution);

GDIINFO MakeGdiInfo(const DriverPdev& pdev);
DEVINFO MakeDevInfo(const DriverPdev& pdev, int windowsVersionCode);

// Fills a caller's buffer: zeroed over its whole size, then as much of the
// record as fits.
void CopyToCaller(std::span<std::uint8_t> buffer, const void* record, std::size_t recordSize);

ULONG PaletteModeOf(DWORD colourKind);

}  // namespace zk::graphics
