// The types of the driver functions the engine calls through a driver's
// function table (DRVENABLEDATA), for the engine's callers and for drivers
// that want to check their own signatures against them.
#pragma once

#include "platform/gdi/driver_interface.h"
#include "platform/gdi/engine.h"
#include "platform/gdi/objects.h"
#include "platform/sync/handle.h"

// DrvEndDoc flags.
inline constexpr FLONG ED_ABORTDOC = 0x00000001;

// The number of standard hatch patterns DrvEnablePDEV is asked for.
inline constexpr ULONG HS_DDI_MAX = 6;

using PFN_DrvEnableDriver = BOOL (*)(ULONG iEngineVersion, ULONG cj, DRVENABLEDATA* pded);
using PFN_DrvDisableDriver = void (*)();
using PFN_DrvEnablePDEV = DHPDEV (*)(DEVMODEW* pdm, LPWSTR pwszLogAddress, ULONG cPat,
                                     HSURF* phsurfPatterns, ULONG cjCaps, ULONG* pdevcaps,
                                     ULONG cjDevInfo, DEVINFO* pdi, HDEV hdev,
                                     LPWSTR pwszDeviceName, HANDLE hDriver);
using PFN_DrvCompletePDEV = void (*)(DHPDEV dhpdev, HDEV hdev);
using PFN_DrvResetPDEV = BOOL (*)(DHPDEV dhpdevOld, DHPDEV dhpdevNew);
using PFN_DrvDisablePDEV = void (*)(DHPDEV dhpdev);
using PFN_DrvEnableSurface = HSURF (*)(DHPDEV dhpdev);
using PFN_DrvDisableSurface = void (*)(DHPDEV dhpdev);

using PFN_DrvStartDoc = BOOL (*)(SURFOBJ* pso, LPWSTR pwszDocName, DWORD dwJobId);
using PFN_DrvEndDoc = BOOL (*)(SURFOBJ* pso, FLONG fl);
using PFN_DrvStartPage = BOOL (*)(SURFOBJ* pso);
using PFN_DrvSendPage = BOOL (*)(SURFOBJ* pso);
using PFN_DrvEscape = ULONG (*)(SURFOBJ* pso, ULONG iEsc, ULONG cjIn, PVOID pvIn, ULONG cjOut,
                                PVOID pvOut);

// The drawing functions take the arguments of the engine routine of the
// same kind.
using PFN_DrvBitBlt = decltype(&EngBitBlt);
using PFN_DrvCopyBits = decltype(&EngCopyBits);
using PFN_DrvStretchBlt = decltype(&EngStretchBlt);
using PFN_DrvStretchBltROP = decltype(&EngStretchBltROP);
using PFN_DrvPlgBlt = decltype(&EngPlgBlt);
using PFN_DrvAlphaBlend = decltype(&EngAlphaBlend);
using PFN_DrvGradientFill = decltype(&EngGradientFill);
using PFN_DrvTransparentBlt = decltype(&EngTransparentBlt);
using PFN_DrvLineTo = decltype(&EngLineTo);
using PFN_DrvStrokePath = decltype(&EngStrokePath);
using PFN_DrvFillPath = decltype(&EngFillPath);
using PFN_DrvStrokeAndFillPath = decltype(&EngStrokeAndFillPath);
using PFN_DrvPaint = decltype(&EngPaint);
using PFN_DrvTextOut = decltype(&EngTextOut);
